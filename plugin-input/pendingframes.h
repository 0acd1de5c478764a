// TPendingFrames: frames a decoder has produced ahead of its caller, already in the delivered
// layout, handed out in order. Decoders append whole blocks; Read takes what it was asked for.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

class TPendingFrames {
public:
  void SetBlockAlign(std::size_t align) { align_ = align; }

  std::size_t Frames() const { return (bytes_.size() - start_) / align_; }

  // Room for `frames` more frames at the end, to be filled by the caller.
  unsigned char *Append(std::size_t frames) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + frames * align_);
    return bytes_.data() + at;
  }

  // Copies up to `frames` of the oldest frames into buffer and drops them; the number copied.
  std::size_t TakeInto(void *buffer, std::size_t frames) {
    const std::size_t got = std::min(Frames(), frames);
    std::memcpy(buffer, bytes_.data() + start_, got * align_);
    start_ += got * align_;
    if (start_ == bytes_.size())
      Clear();
    return got;
  }

  void Clear() {
    bytes_.clear();
    start_ = 0;
  }

private:
  std::vector<unsigned char> bytes_;
  std::size_t start_ = 0;
  std::size_t align_ = 1;
};
