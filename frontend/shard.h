// A share of a shelf for runs that split it without locks: share K of N takes the sheets whose
// path relative to the input home falls into it by a stable hash (FNV-1a over the path's UTF-8
// bytes, '/' as the separator), so every run given the same listing and the same N takes a part
// that no other share takes, and all N shares together take every sheet, on any machine.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct TShard {
  int Index = 1; // K, from 1
  int Count = 1; // N; 1 takes everything
};

// "K/N" with 1 <= K <= N <= 10000; none for anything else. An empty text is the whole shelf.
std::optional<TShard> ParseShard(const QString &text);
// The share (1..count) the sheet at relativePath falls into.
int ShardOf(const QString &relativePath, int count);
// The entries of shard, in their order.
QStringList EntriesOfShard(const QStringList &entries, const TShard &shard);
