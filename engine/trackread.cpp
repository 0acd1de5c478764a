// Positioning the input stream and reading frames through the CRC.
#include "engine/trackread.h"

#include "crc/crc32.h"
#include "engine/wavestream.h"
#include "plugins/waveinputstream.h"

#include <QThread>
#include <algorithm>
#include <vector>

bool PositionStream(TWaveInputStream &stream, std::uint32_t frame) {
  if (stream.Position() == frame || stream.Seek(frame))
    return true;
  return stream.Position() < frame && ReadThrough(stream, frame, nullptr);
}

bool ReadThrough(TWaveInputStream &stream, std::uint32_t end, TCrc32Base *crc) {
  const int blockAlign = stream.Format.blockAlign;
  if (stream.Position() >= end)
    return stream.Position() == end;
  if (blockAlign <= 0)
    return false;
  const std::uint32_t framesPerBlock =
      kWaveStreamBlockBytes / static_cast<std::uint32_t>(blockAlign);
  std::vector<char> buffer(static_cast<std::size_t>(framesPerBlock) * blockAlign);
  // A break stops a long read at once; the CRC is then partial anyway.
  const QThread *thread = QThread::currentThread();
  while (stream.Position() < end) {
    if (thread != nullptr && thread->isInterruptionRequested())
      return false;
    const int want = static_cast<int>(std::min(end - stream.Position(), framesPerBlock));
    const int got = stream.Read(buffer.data(), want);
    if (got <= 0)
      return false;
    if (crc != nullptr)
      crc->Update(buffer.data(), static_cast<std::size_t>(got) * blockAlign);
  }
  return true;
}
