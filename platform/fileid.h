// The identity of a file or directory on this system, the same for every path that leads to it
// (through symbolic links too): the device and the inode number here.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

struct TFileId {
  std::uint64_t Device = 0;
  std::uint64_t Node = 0;
  friend bool operator<(const TFileId &a, const TFileId &b) {
    return a.Device != b.Device ? a.Device < b.Device : a.Node < b.Node;
  }
  friend bool operator==(const TFileId &a, const TFileId &b) = default;
};

// What path leads to, links followed; none when it cannot be reached.
std::optional<TFileId> FileIdOf(const QString &path);
