// Whether an encoder's output is MPEG audio at all: an encoder that ends well having written
// something else (an error page, a WAV copy, a truncated header) has not made the track.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>

// One MPEG audio frame header (the four bytes at a frame's start).
struct TMpegFrameHeader {
  int Version = 0;    // 1 (MPEG-1), 2 (MPEG-2) or 25 (MPEG-2.5)
  int Layer = 0;      // 1, 2 or 3
  int SampleRate = 0; // Hz
  int FrameBytes = 0; // the whole frame, header included; 0 for free format (length unknown)
};

// Parses the four bytes at bytes' start: false unless they begin with the 11 sync bits and no
// field holds a reserved value (version, layer, bit rate index 15, sample rate index 3,
// emphasis 2).
bool ParseMpegFrameHeader(QByteArrayView bytes, TMpegFrameHeader &header);

// Whether head, the first bytes of a file of fileBytes bytes, starts with MPEG audio: after an
// ID3v2 tag, when there is one (its size from its header), a valid frame header; and when the
// file holds more than that frame, the next frame's header (of the same version, layer and
// sample rate) where the first frame's length says, or an ID3v1 tag that ends the file there.
// head holds the tag, the first frame and the next frame's header unless the file is shorter.
bool StartsWithMpegAudio(QByteArrayView head, std::int64_t fileBytes);

// The same for the file at path, which is read only as far as the check needs.
bool FileStartsWithMpegAudio(const QString &path);
