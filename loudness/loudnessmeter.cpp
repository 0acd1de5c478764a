// TLoudnessMeter: integer and float PCM of any channel count into libebur128.
#include "loudness/loudnessmeter.h"

#include "messages/format.h"
#include "messages/str.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The WAVE format tags `Begin` accepts. `IsInteger` takes the extensible tag as integer PCM;
// `IsFloat` accepts only the plain float tag.
constexpr std::uint16_t FormatPCM = 1;
constexpr std::uint16_t FormatFloat = 3;
constexpr std::uint16_t FormatExtensible = 0xFFFE;
// Frames converted at once: a bounded scratch buffer whatever the block size.
constexpr std::size_t ScratchFrames = 4096;

// Float input must be 32-bit, because `Block` passes its bytes to `ebur128_add_frames_float`
// unchanged.
bool IsFloat(const WaveStreamFormat &f) {
  return f.formatTag == FormatFloat && f.bitsPerSample == 32;
}

bool IsInteger(const WaveStreamFormat &f) {
  return (f.formatTag == FormatPCM || f.formatTag == FormatExtensible) &&
         (f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24 ||
          f.bitsPerSample == 32);
}

// One sample as a full-scale 32-bit integer (libebur128 divides by 2^31).
int SampleAsInt(const unsigned char *p, int bytes) {
  switch (bytes) {
  case 1:
    // 8-bit WAVE samples are unsigned around 128. Byte 0 gives -128·2^24 = -2^31, and byte 255
    // gives 127·2^24.
    return (static_cast<int>(p[0]) - 128) * (1 << 24);
  case 2:
    // The little-endian pair is sign-extended through `int16_t` and then scaled. For example,
    // 0x8000 gives -32768·65536 = -2^31.
    return static_cast<int>(static_cast<std::int16_t>(p[0] | (p[1] << 8))) * (1 << 16);
  case 3:
    // The three bytes go into the top three bytes of the word, so the third byte's sign bit
    // becomes bit 31 and the value comes out already scaled by 2^8.
    return static_cast<int>(static_cast<std::uint32_t>(p[0]) << 8 |
                            static_cast<std::uint32_t>(p[1]) << 16 |
                            static_cast<std::uint32_t>(p[2]) << 24);
  default: {
    // `memcpy` reads the four bytes without an aligned int access, in host byte order.
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return static_cast<int>(v);
  }
  }
}

ebur128_state *St(void *state) {
  return static_cast<ebur128_state *>(state);
}

} // namespace

TLoudnessMeter::TLoudnessMeter(bool truePeak) : truePeak_(truePeak) {}

TLoudnessMeter::~TLoudnessMeter() {
  if (state_) {
    ebur128_state *st = St(state_);
    ebur128_destroy(&st);
  }
}

void TLoudnessMeter::Begin(const WaveStreamFormat &format, std::uint64_t frameCount) {
  format_ = format;
  expected_ = frameCount;
  const int bytes = format.bitsPerSample / 8;
  if (format.channels == 0 || format.samplesPerSec == 0 ||
      !(IsInteger(format) || IsFloat(format)) || format.blockAlign != format.channels * bytes) {
    failure_ = str::Format(str::_txt_s_GainFormat, {QStringLiteral("%1 ch, %2 Hz, %3 bit, tag %4")
                                                        .arg(format.channels)
                                                        .arg(format.samplesPerSec)
                                                        .arg(format.bitsPerSample)
                                                        .arg(format.formatTag)});
    return;
  }
  // The peak mode is fixed here, and `End` must ask for the same kind of peak: true peak or sample
  // peak.
  const int mode = EBUR128_MODE_I | (truePeak_ ? EBUR128_MODE_TRUE_PEAK : EBUR128_MODE_SAMPLE_PEAK);
  state_ = ebur128_init(format.channels, format.samplesPerSec, mode);
  if (!state_) {
    failure_ = str::_txt_GainMeterError;
    return;
  }
  scratchFrames_ = ScratchFrames;
  scratch_ = std::make_unique<int[]>(ScratchFrames * format.channels);
}

void TLoudnessMeter::Block(const char *bytes, std::size_t count) {
  // After a failure the rest of the track is ignored, so `End` keeps the first recorded reason.
  if (!state_ || !failure_.isEmpty())
    return;
  const std::size_t frameBytes = format_.blockAlign;
  // A trailing partial frame (a `count` that is not a multiple of `blockAlign`) is dropped, not
  // carried into the next block.
  const std::size_t frames = count / frameBytes;
  const auto *p = reinterpret_cast<const unsigned char *>(bytes);
  const int sampleBytes = format_.bitsPerSample / 8;
  const std::size_t channels = format_.channels;
  for (std::size_t done = 0; done < frames;) {
    // The block goes in chunks of at most 4096 frames. For example, 10000 frames go in as 4096,
    // 4096 and 1808.
    const std::size_t n = std::min(scratchFrames_, frames - done);
    const unsigned char *src = p + done * frameBytes;
    int rc;
    if (IsFloat(format_)) {
      // The scratch buffer holds the floats' bytes as they are.
      std::memcpy(scratch_.get(), src, n * frameBytes);
      rc = ebur128_add_frames_float(St(state_), reinterpret_cast<const float *>(scratch_.get()), n);
    } else {
      int *out = scratch_.get();
      for (std::size_t i = 0; i < n * channels; ++i)
        out[i] = SampleAsInt(src + i * sampleBytes, sampleBytes);
      rc = ebur128_add_frames_int(St(state_), out, n);
    }
    if (rc != EBUR128_SUCCESS) {
      failure_ = str::_txt_GainMeterError;
      return;
    }
    done += n;
  }
  // `received_` grows only once the whole block went in, and `End` compares it with the frame
  // count `Begin` was given.
  received_ += frames;
}

void TLoudnessMeter::End() {
  if (!state_ || !failure_.isEmpty())
    return;
  // A stream with fewer or more frames than announced gives no measurement.
  if (received_ != expected_) {
    failure_ = str::_txt_GainIncomplete;
    return;
  }
  double peak = 0.0;
  // The track's peak is the largest peak over all channels.
  for (unsigned c = 0; c < format_.channels; ++c) {
    double v = 0.0;
    const int rc =
        truePeak_ ? ebur128_true_peak(St(state_), c, &v) : ebur128_sample_peak(St(state_), c, &v);
    if (rc != EBUR128_SUCCESS) {
      failure_ = str::_txt_GainMeterError;
      return;
    }
    peak = std::max(peak, v);
  }
  peak_ = peak;
  measured_ = true;
}

// Once measured there is no failure. Otherwise the reason is the recorded one, or incomplete when
// nothing was recorded, because `End` has not completed yet.
QString TLoudnessMeter::Failure() const {
  if (measured_)
    return {};
  if (!failure_.isEmpty())
    return failure_;
  return str::_txt_GainIncomplete;
}

double TLoudnessMeter::Seconds() const {
  return format_.samplesPerSec == 0
             ? 0.0
             : static_cast<double>(received_) / static_cast<double>(format_.samplesPerSec);
}

// Integer arithmetic avoids rounding. At 44100 Hz, 400 ms is 17640 frames: 17639·5 = 88195 < 88200
// gives true, while 17640·5 = 88200 gives false.
bool TLoudnessMeter::TooShort() const {
  // BS.1770 measures in blocks of 400 ms; a shorter track fills none.
  return received_ * 5 < static_cast<std::uint64_t>(format_.samplesPerSec) * 2;
}

// The result is minus infinity without state or when libebur128 reports an error.
double TLoudnessMeter::Loudness() const {
  double out = -HUGE_VAL;
  if (state_ && ebur128_loudness_global(St(state_), &out) != EBUR128_SUCCESS)
    return -HUGE_VAL;
  return out;
}
