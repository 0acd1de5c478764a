// The sheet's features are called in the order they were added, at every point; a track's
// frames go through every feature's CRC in turn, the first feature that keeps a file or gives a
// replace rule decides.
#include "crc/crc32.h"
#include "engine/sheetfeature.h"
#include "id3/id3tag.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class TRecording final : public TSheetFeature {
public:
  TRecording(QString name, QStringList &calls) : name_(std::move(name)), calls_(calls) {}

  void BeforeTracks() override { calls_ << name_ + " before"; }
  void TrackNotStarted(int index) override {
    calls_ << name_ + QStringLiteral(" not started %1").arg(index);
    if (name_ == "a")
      throw std::runtime_error("no memory");
  }
  TCrc32Base *TrackCrc(int, TCrc32Base *next) override {
    calls_ << name_ + " crc";
    return next == nullptr ? Own() : next;
  }
  bool KeepFile(int, const QString &) override {
    calls_ << name_ + " keep";
    return Keeps;
  }
  std::optional<TReplaceRule> ReplaceRule(int) override {
    calls_ << name_ + " rule";
    return Rule;
  }
  void AddTagFrames(int, TID3Tag &, const QString &) override { calls_ << name_ + " frames"; }
  void AfterTracks(const TStartedJobs &) override { calls_ << name_ + " after"; }

  TCrc32Base *Own() { return reinterpret_cast<TCrc32Base *>(this); }

  bool Keeps = false;
  std::optional<TReplaceRule> Rule;

private:
  QString name_;
  QStringList &calls_;
};

TEST(SheetFeatures, EveryPointCallsTheFeaturesInTheirOrder) {
  QStringList calls;
  TSheetFeatures features;
  auto a = std::make_unique<TRecording>("a", calls);
  auto b = std::make_unique<TRecording>("b", calls);
  TRecording &first = *a;
  TRecording &second = *b;
  features.Add(std::move(a));
  features.Add(std::move(b));

  features.BeforeTracks();
  // A feature that cannot take note leaves the next its turn.
  features.TrackNotStarted(3);
  TID3Tag tag(0x0300, 0, false, true, 0);
  features.AddTagFrames(0, tag, QString());
  features.AfterTracks({});
  EXPECT_EQ(calls, (QStringList{"a before", "b before", "a not started 3", "b not started 3",
                                "a frames", "b frames", "a after", "b after"}));

  // Without a CRC of the image, the first feature's own is what the second gets.
  EXPECT_EQ(features.TrackCrc(0, nullptr), first.Own());
  EXPECT_FALSE(features.KeepFile(0, QString()));
  second.Keeps = true;
  calls.clear();
  EXPECT_TRUE(features.KeepFile(0, QString()));
  first.Keeps = true;
  EXPECT_TRUE(features.KeepFile(0, QString()));
  EXPECT_EQ(calls, (QStringList{"a keep", "b keep", "a keep"}));

  EXPECT_FALSE(features.ReplaceRule(0).MayReplace()); // nothing may be replaced by default
  second.Rule = TReplaceRule(true);
  EXPECT_TRUE(features.ReplaceRule(0).MayReplace());
  first.Rule = TReplaceRule(false);
  EXPECT_FALSE(features.ReplaceRule(0).MayReplace());
}

} // namespace
