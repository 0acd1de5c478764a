// TSheetGain: the album's values only when every track of the sheet was made and measured, the
// wait for the last track, a break that ends the wait, and the frames each track's tag gets.
#include "engine/sheetgain.h"
#include "id3/id3tag.h"
#include "loudness/loudnessmeter.h"
#include "messages/format.h"
#include "messages/str.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// frames of a tone at the given amplitude (a second by default), 16-bit stereo at 44100 Hz,
// through the meter.
void Measure(TLoudnessMeter *meter, double amplitude, int frames = 44100) {
  const WaveStreamFormat f{1, 2, 44100, 44100 * 4, 4, 16, 18};
  QByteArray pcm;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < 2; ++c) {
      const auto s = static_cast<std::int16_t>(std::lround(amplitude * 32767 * std::sin(i * 0.06)));
      pcm.append(static_cast<char>(s & 0xFF));
      pcm.append(static_cast<char>((s >> 8) & 0xFF));
    }
  meter->Begin(f, static_cast<std::uint64_t>(frames));
  meter->Block(pcm.constData(), pcm.size());
  meter->End();
}

QStringList Keys(const TID3Tag &tag) {
  QStringList keys;
  for (int i = 0; i < tag.Count(); ++i)
    keys << tag.Key(i);
  return keys;
}

const QStringList TrackKeys{ReplayGainTrackGainName, ReplayGainTrackPeakName};
const QStringList AllKeys{ReplayGainTrackGainName, ReplayGainTrackPeakName, ReplayGainAlbumGainName,
                          ReplayGainAlbumPeakName};

TEST(SheetGain, AlbumValuesOnlyWhenEveryTrackWasMade) {
  TSheetGain gain(3, {TReplayGainMode::Album, false});
  for (int i = 0; i < 3; ++i)
    Measure(gain.Meter(i), 0.2 + 0.3 * i);
  // The last track ends on another thread while the first waits.
  std::atomic<bool> waited{false};
  gain.TrackEnded(0, true);
  gain.TrackEnded(1, true);
  std::thread last([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(waited);
    gain.TrackEnded(2, true);
  });
  gain.WaitForAlbum();
  waited = true;
  last.join();
  for (int i = 0; i < 3; ++i) {
    TID3Tag tag(0x0300, 0, false, true, 0);
    EXPECT_EQ(gain.AddFrames(tag, i), QString());
    EXPECT_EQ(Keys(tag), AllKeys);
    // Every track carries the same album values.
    EXPECT_TRUE(tag.Frame(2).Text.endsWith(QStringLiteral(" dB")));
  }
  EXPECT_TRUE(gain.AlbumLogLine().startsWith(
      str::_log_ss_AlbumGain.left(str::_log_ss_AlbumGain.indexOf(u'%'))));
}

TEST(SheetGain, AFailedTrackLeavesTheAlbumOutOfEveryFile) {
  TSheetGain gain(3, {TReplayGainMode::Album, false});
  Measure(gain.Meter(0), 0.5);
  Measure(gain.Meter(2), 0.5);
  gain.TrackEnded(1, false);
  gain.TrackEnded(1, true); // a second report of a track changes nothing
  gain.TrackEnded(0, true);
  gain.TrackEnded(2, true);
  gain.WaitForAlbum();
  for (int i : {0, 2}) {
    TID3Tag tag(0x0300, 0, false, true, 0);
    gain.AddFrames(tag, i);
    EXPECT_EQ(Keys(tag), TrackKeys);
  }
  EXPECT_EQ(gain.AlbumLogLine(),
            str::Format(str::_log_s_NoAlbumGain, {str::Format(str::_txt_d_GainTrackFailed, {2})}));
}

TEST(SheetGain, ATrackNotMeasuredToItsEndSaysSo) {
  TSheetGain gain(2, {TReplayGainMode::Album, false});
  Measure(gain.Meter(0), 0.5);
  const WaveStreamFormat f{1, 2, 44100, 44100 * 4, 4, 16, 18};
  gain.Meter(1)->Begin(f, 100);
  gain.Meter(1)->End();
  gain.TrackEnded(0, true);
  gain.TrackEnded(1, true);
  TID3Tag tag(0x0300, 0, false, true, 0);
  EXPECT_EQ(gain.AddFrames(tag, 1), str::_txt_GainIncomplete);
  EXPECT_TRUE(Keys(tag).isEmpty());
  EXPECT_TRUE(gain.AlbumLogLine().contains(
      str::Format(str::_txt_ds_GainTrackNotMeasured, {2, str::_txt_GainIncomplete})));
}

TEST(SheetGain, ATrackShorterThanAGatingBlockIsTooShortNotSilentAndKeepsItsPeak) {
  // 0.3 s of a loud tone: no loudness (one block is 0.4 s), but a peak near full scale.
  TSheetGain gain(1, {TReplayGainMode::Album, false});
  Measure(gain.Meter(0), 0.9, 44100 * 3 / 10);
  gain.TrackEnded(0, true);
  TID3Tag tag(0x0300, 0, false, true, 0);
  EXPECT_EQ(gain.AddFrames(tag, 0), str::_txt_GainTooShortPeakOnly);
  ASSERT_EQ(Keys(tag), QStringList{ReplayGainTrackPeakName});
  EXPECT_NEAR(tag.Frame(0).Text.toDouble(), 0.9, 0.01);
  EXPECT_EQ(gain.AlbumLogLine(), str::Format(str::_log_s_NoAlbumGain, {str::_txt_GainTooShort}));

  // Real silence of a second stays "silent", without a peak.
  TSheetGain quiet(1, {TReplayGainMode::Track, false});
  Measure(quiet.Meter(0), 0.0);
  TID3Tag none(0x0300, 0, false, true, 0);
  EXPECT_EQ(quiet.AddFrames(none, 0), str::_txt_GainSilent);
  EXPECT_EQ(none.Count(), 0);

  // A short track beside long ones: the album has its loudness from the others.
  TSheetGain album(2, {TReplayGainMode::Album, false});
  Measure(album.Meter(0), 0.5);
  Measure(album.Meter(1), 0.5, 4410);
  album.TrackEnded(0, true);
  album.TrackEnded(1, true);
  TID3Tag second(0x0300, 0, false, true, 0);
  EXPECT_EQ(album.AddFrames(second, 1), str::_txt_GainTooShortPeakOnly);
  EXPECT_EQ(Keys(second), (QStringList{ReplayGainTrackPeakName, ReplayGainAlbumGainName,
                                       ReplayGainAlbumPeakName}));
}

TEST(SheetGain, BreakEndsTheWait) {
  TSheetGain gain(4, {TReplayGainMode::Album, false});
  Measure(gain.Meter(0), 0.5);
  gain.TrackEnded(0, true);
  std::thread breaker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gain.Break();
  });
  gain.WaitForAlbum();
  breaker.join();
  TID3Tag tag(0x0300, 0, false, true, 0);
  gain.AddFrames(tag, 0);
  EXPECT_EQ(Keys(tag), TrackKeys);
  EXPECT_EQ(gain.AlbumLogLine(), str::Format(str::_log_s_NoAlbumGain, {str::_txt_GainBreak}));
}

TEST(SheetGain, TrackModeAndOff) {
  TSheetGain track(2, {TReplayGainMode::Track, true});
  Measure(track.Meter(0), 0.5);
  track.WaitForAlbum(); // returns at once: no album values to wait for
  TID3Tag tag(0x0300, 0, false, true, 0);
  track.AddFrames(tag, 0);
  EXPECT_EQ(Keys(tag), TrackKeys);
  EXPECT_EQ(track.AlbumLogLine(), QString());
  TSheetGain off(2, {TReplayGainMode::Off, false});
  EXPECT_EQ(off.Meter(0), nullptr);
  TID3Tag none(0x0300, 0, false, true, 0);
  off.AddFrames(none, 0);
  EXPECT_EQ(none.Count(), 0);
}

} // namespace
