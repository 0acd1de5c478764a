// TFlacStream: a FLAC file read through libFLAC, the reference decoder: sample-exact seeking,
// every frame's CRC, and the MD5 of the whole stream checked when it has been read through from
// its first frame to its last.
#pragma once

#include "plugin-input/inputstream.h"
#include "plugin-input/pcmpacker.h"

#include <FLAC/stream_decoder.h>
#include <QCryptographicHash>
#include <memory>
#include <vector>

class TFlacStream final : public TInputStream {
public:
  // Null when the file is not a native FLAC stream (its first bytes, after an ID3v2 tag, must be
  // "fLaC"), has no usable STREAMINFO, does not state its length, is longer than the interface
  // can count, or is truncated (its last frame cannot be reached).
  static std::unique_ptr<TFlacStream> Open(const char *fileName);
  ~TFlacStream() override;

  bool Seek(std::uint32_t position) override;
  int Read(void *buffer, int frames) override;

private:
  TFlacStream();
  bool Start(const char *fileName);
  // Decodes frames until `bytes` bytes wait in pending_ or the stream's end is decoded. False on
  // any error of the stream.
  bool Fill(std::size_t bytes);
  bool Md5Matches();

  static FLAC__StreamDecoderWriteStatus OnWrite(const FLAC__StreamDecoder *,
                                                const FLAC__Frame *frame,
                                                const FLAC__int32 *const buffer[], void *self);
  static void OnMetadata(const FLAC__StreamDecoder *, const FLAC__StreamMetadata *metadata,
                         void *self);
  static void OnError(const FLAC__StreamDecoder *, FLAC__StreamDecoderErrorStatus, void *self);
  FLAC__StreamDecoderWriteStatus Take(const FLAC__Frame &frame, const FLAC__int32 *const buffer[]);

  FLAC__StreamDecoder *decoder_ = nullptr;
  TPcmPacker packer_;
  bool gotStreamInfo_ = false;
  FLAC__StreamMetadata_StreamInfo info_{};
  bool hasMd5_ = false;

  // Frames decoded but not yet delivered, in the delivered format; they start at position_.
  std::vector<unsigned char> pending_;
  std::size_t pendingStart_ = 0;
  // The frame after the last one decoded.
  std::uint64_t decodedEnd_ = 0;
  bool seeking_ = false;
  bool errorSeen_ = false; // the decoder reported damage
  bool failed_ = false;    // sticky until a successful seek

  // The MD5 runs over every sample from frame 0 on, as FLAC defines it: signed, little-endian,
  // in (bits + 7) / 8 bytes. Only a read that started at frame 0 can be checked.
  bool md5Active_ = false;
  bool md5Checked_ = false;
  QCryptographicHash md5_{QCryptographicHash::Md5};
  std::vector<unsigned char> md5Bytes_;
};
