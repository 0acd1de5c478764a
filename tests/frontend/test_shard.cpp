// Shares of a shelf: the same path falls into the same share on every machine and in every
// version (runners on several machines rely on it), and the shares split a shelf evenly.
#include "frontend/shard.h"

#include <gtest/gtest.h>

namespace {

TEST(Shard, AStablePartitionOfTheShelf) {
  // Pinned: changing the hash would hand sheets to other shares in a shelf half done.
  EXPECT_EQ(ShardOf(QStringLiteral("artist 1/album 1/a.cue"), 3), 2);
  EXPECT_EQ(ShardOf(QStringLiteral("Björk/Homogenic/disc.cue"), 7), 5);
  // A Windows separator counts as the Unix one.
  EXPECT_EQ(ShardOf(QStringLiteral("Björk\\Homogenic\\disc.cue"), 7), 5);
  QStringList entries;
  for (int i = 0; i < 3000; ++i)
    entries << QStringLiteral("artist %1/album %2/disc.cue").arg(i / 10).arg(i);
  int total = 0;
  for (int k = 1; k <= 3; ++k) {
    const QStringList share = EntriesOfShard(entries, {k, 3});
    EXPECT_GT(share.size(), 900) << k;
    EXPECT_LT(share.size(), 1100) << k;
    total += share.size();
  }
  EXPECT_EQ(total, entries.size());
  EXPECT_EQ(EntriesOfShard(entries, {}), entries);
}

TEST(Shard, ParsesKOfN) {
  EXPECT_EQ(ParseShard(QString())->Count, 1);
  const std::optional<TShard> shard = ParseShard(QStringLiteral("2/5"));
  ASSERT_TRUE(shard);
  EXPECT_EQ(shard->Index, 2);
  EXPECT_EQ(shard->Count, 5);
  for (const char *bad : {"0/5", "6/5", "1/0", "5", "/5", "1/", "a/5", " 1/5", "1/5 ", "1/10001"})
    EXPECT_FALSE(ParseShard(QString::fromLatin1(bad))) << bad;
}

} // namespace
