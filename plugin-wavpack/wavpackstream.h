// TWavPackStream: a WavPack file read through libwavpack: every block's checksum, the MD5 of the
// audio when the file carries one (checked when the file has been read through from frame 0),
// a correction file (.wvc) beside a hybrid file used when it is there.
#pragma once

#include "plugin-input/inputstream.h"
#include "plugin-input/pcmpacker.h"

#include <QCryptographicHash>
#include <memory>
#include <string>
#include <vector>

typedef struct WavpackContext WavpackContext;

class TWavPackStream final : public TInputStream {
public:
  // Null when the file is no whole chain of WavPack blocks (truncated, mislabelled), holds floating
  // point or DSD audio, does not state its length, is longer than the interface can count, or
  // is truncated (its last frame cannot be decoded).
  static std::unique_ptr<TWavPackStream> Open(const char *fileName);
  ~TWavPackStream() override;

  bool Seek(std::uint32_t position) override;
  int Read(void *buffer, int frames) override;

private:
  explicit TWavPackStream(std::string fileName);
  bool Start();
  bool OpenContext();
  void CloseContext();
  // The bytes the MD5 of these samples runs over: the layout of the file WavPack was made from.
  void HashSamples(const std::int32_t *samples, std::size_t count);

  std::string fileName_;
  WavpackContext *context_ = nullptr;
  TPcmPacker packer_;
  int channels_ = 0;
  int qualifyMode_ = 0;
  int errors_ = 0; // the library's error count so far
  bool failed_ = false;
  std::vector<std::int32_t> samples_;

  bool hasMd5_ = false;
  unsigned char streamMd5_[16] = {};
  bool md5Active_ = false;
  QCryptographicHash md5_{QCryptographicHash::Md5};
  std::vector<unsigned char> md5Bytes_;
};
