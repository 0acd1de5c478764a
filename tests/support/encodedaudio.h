// Audio files made by the real encoders for the plug-in tests: a generated PCM signal written as
// WAV, then handed to `flac`, `wavpack` or `ffmpeg`. The PCM is what the decoder must give back.
#pragma once

#include "plugin-wav/wavbuilder.h"
#include "plugins/wavestream.h"

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace encodedaudio {

inline WaveStreamFormat Pcm(int channels, std::uint32_t rate, int bits) {
  const auto align = static_cast<std::uint16_t>(channels * bits / 8);
  return {1,     static_cast<std::uint16_t>(channels), rate, rate * align,
          align, static_cast<std::uint16_t>(bits),     18};
}

inline bool SameFormat(const WaveStreamFormat &a, const WaveStreamFormat &b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

inline std::string Show(const WaveStreamFormat &f) {
  return "tag " + std::to_string(f.formatTag) + " ch " + std::to_string(f.channels) + " rate " +
         std::to_string(f.samplesPerSec) + " avg " + std::to_string(f.avgBytesPerSec) + " align " +
         std::to_string(f.blockAlign) + " bits " + std::to_string(f.bitsPerSample) + " size " +
         std::to_string(f.size);
}

// frames of a tone with a little noise on it, different in every channel, as the bytes of a WAV
// data chunk in `format` (8-bit unsigned, wider samples signed little-endian). Loud enough to
// reach both ends of the range now and then, so that clipping in a decoder shows.
inline QByteArray TonePcm(const WaveStreamFormat &format, int frames, std::uint32_t seed = 7) {
  const int bits = format.bitsPerSample, bytes = bits / 8;
  // 64-bit samples get the range of 32-bit ones: a double cannot hold the largest 64-bit value.
  const double full = std::ldexp(1.0, std::min(bits, 32) - 1);
  std::uint32_t x = seed * 2654435761u + 1;
  QByteArray out;
  out.reserve(frames * format.blockAlign);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < format.channels; ++c) {
      x = x * 1103515245u + 12345u;
      const double noise = (static_cast<double>(x >> 16) / 65536.0 - 0.5) * 0.02;
      const double tone = 1.05 * std::sin(i * (0.013 + 0.004 * c) + c);
      double v = (tone + noise) * full;
      v = std::max(-full, std::min(full - 1, std::floor(v)));
      std::int64_t s = static_cast<std::int64_t>(v);
      if (bytes == 1)
        s += 128;
      for (int b = 0; b < bytes; ++b)
        out.append(static_cast<char>(static_cast<std::uint64_t>(s) >> (8 * b)));
    }
  return out;
}

// A canonical WAV file of those frames.
inline QByteArray WavFile(const WaveStreamFormat &format, const QByteArray &frames) {
  return BuildWav({{"fmt ", FmtBody(format.formatTag, format.channels, format.samplesPerSec,
                                    format.bitsPerSample)},
                   {"data", frames}});
}

// Runs a program to its end; true when it exited with 0. Its messages are kept in `errors`.
inline bool Run(const QString &program, const QStringList &arguments, QString *errors = nullptr) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    return false;
  }
  if (errors)
    *errors = QString::fromLocal8Bit(process.readAll());
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Writes `frames` as in.wav beside `output` and encodes it there with the program; the WAV goes
// again afterwards.
inline bool Encode(const QString &program, const QStringList &arguments, const QString &wav,
                   const WaveStreamFormat &format, const QByteArray &frames,
                   QString *errors = nullptr) {
  if (!WriteBytes(wav, WavFile(format, frames)))
    return false;
  const bool ok = Run(program, arguments, errors);
  QFile::remove(wav);
  return ok;
}

inline QByteArray FileBytes(const std::string &path) {
  QFile f(QFile::decodeName(path.c_str()));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes dir/name anew; its path as the plug-ins take it.
inline std::string PutFile(const QString &dir, const char *name, const QByteArray &bytes) {
  const QString path = QDir(dir).filePath(QLatin1String(name));
  if (!WriteBytes(path, bytes))
    return std::string();
  return QFile::encodeName(path).toStdString();
}

// A file made by the real encoder: `frames` of the tone in `format` written as WAV, then
// `program` run with the arguments `arguments` gives for that WAV and dir/name. The file's path
// and frames; an empty path when the encoder failed (its messages in `errors`).
struct TEncoded {
  std::string Path;
  QByteArray Frames;
};
inline TEncoded
EncodeTone(const QString &dir, const QString &name, const WaveStreamFormat &format, int frames,
           const QString &program,
           const std::function<QStringList(const QString &wav, const QString &out)> &arguments,
           QString *errors = nullptr) {
  TEncoded encoded;
  encoded.Frames = TonePcm(format, frames);
  const QString path = QDir(dir).filePath(name);
  const QString wav = path + QStringLiteral(".in.wav");
  if (Encode(program, arguments(wav, path), wav, format, encoded.Frames, errors))
    encoded.Path = QFile::encodeName(path).toStdString();
  return encoded;
}

} // namespace encodedaudio
