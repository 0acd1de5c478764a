// Reading the hidden first track's setting and its audio; see hiddentrack.h.
#include "cuesheet/hiddentrack.h"

#include "cuesheet/cuesheet.h"
#include "plugins/waveinputstream.h"
#include "plugins/wavestreammanager.h"
#include "settings/settings.h"

#include <algorithm>
#include <vector>

// Only the stored values 1 and 2 map to their own choices; every other stored number lands in the
// default branch.
THiddenTrackOne HiddenTrackOneSetting(TSettings &settings) {
  switch (settings.Read(&TSettings::HiddenTrackOne)) {
  case htoOwnTrack:
    return htoOwnTrack;
  case htoLeaveOut:
    return htoLeaveOut;
  default:
    return htoJoin;
  }
}

// Reads the leading frames from the first track's file in blocks and stops at the first non-silent
// byte. A frames of 0 skips the loop and gives true once the stream has opened.
bool LeadingAudioIsSilent(const TCueSheet &sheet, std::uint32_t frames) {
  if (sheet.Count() == 0 || sheet.WaveStreamManager == nullptr)
    return false;
  // A negative FileIndex turns into a huge size_t, so the bounds check below rejects it.
  const auto file = static_cast<std::size_t>(sheet.Items(0).FileIndex);
  if (file >= sheet.AudioFiles.size())
    return false;
  try {
    const std::unique_ptr<TWaveInputStream> stream =
        sheet.WaveStreamManager->OpenInputStream(sheet.AudioFiles[file].FileName);
    const int frameBytes = stream ? stream->Format.blockAlign : 0;
    if (frameBytes <= 0)
      return false;
    // Unsigned 8-bit samples are silent at 0x80; zero samples of every other width, and float
    // zero, are all zero bytes.
    const char silence = stream->Format.bitsPerSample == 8 ? static_cast<char>(0x80) : 0;
    constexpr int kBlockFrames = 4096;
    std::vector<char> buffer(static_cast<std::size_t>(kBlockFrames) * frameBytes);
    for (std::uint32_t left = frames; left > 0;) {
      // For example, frames = 10000 reads 4096, then 4096, then 1808.
      const int want = static_cast<int>(std::min<std::uint32_t>(left, kBlockFrames));
      const int got = stream->Read(buffer.data(), want);
      // The file ending before all the frames are read counts as not silent.
      if (got <= 0)
        return false;
      const auto end = buffer.begin() + static_cast<std::ptrdiff_t>(got) * frameBytes;
      if (std::any_of(buffer.begin(), end, [silence](char byte) { return byte != silence; }))
        return false;
      left -= static_cast<std::uint32_t>(got);
    }
    return true;
  } catch (const std::exception &) {
    return false;
  }
}
