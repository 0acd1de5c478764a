// TPendingFrames: frames a decoder has produced ahead of its caller, already in the delivered
// layout, handed out in order. Decoders append whole blocks; Read takes what it was asked for.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

class TPendingFrames {
public:
  void SetBlockAlign(std::size_t align) { align_ = align; }

  std::size_t Frames() const { return (end_ - start_) / align_; }

  // Room for `frames` more frames at the end, to be filled by the caller before the next call.
  // The frames already taken are dropped first, so the store never holds more than what waits
  // plus the new block, however long the stream is read (a read that never ends on a block
  // boundary would otherwise keep every frame of the stream).
  unsigned char *Append(std::size_t frames) {
    const std::size_t waiting = end_ - start_;
    const std::size_t need = waiting + frames * align_;
    if (need > capacity_) {
      // Not zero-filled: the caller writes every byte of the new room.
      const std::size_t capacity = std::max(need, capacity_ * 2);
      std::unique_ptr<unsigned char[]> bytes(new unsigned char[capacity]);
      if (waiting > 0)
        std::memcpy(bytes.get(), bytes_.get() + start_, waiting);
      bytes_ = std::move(bytes);
      capacity_ = capacity;
    } else if (start_ > 0 && waiting > 0) {
      std::memmove(bytes_.get(), bytes_.get() + start_, waiting);
    }
    start_ = 0;
    end_ = need;
    return bytes_.get() + waiting;
  }

  // Copies up to `frames` of the oldest frames into buffer and drops them; the number copied.
  std::size_t TakeInto(void *buffer, std::size_t frames) {
    const std::size_t got = std::min(Frames(), frames);
    if (got > 0)
      std::memcpy(buffer, bytes_.get() + start_, got * align_);
    start_ += got * align_;
    if (start_ == end_)
      Clear();
    return got;
  }

  void Clear() { start_ = end_ = 0; }

  // Bytes of room the store holds at the moment.
  std::size_t Capacity() const { return capacity_; }

private:
  std::unique_ptr<unsigned char[]> bytes_;
  std::size_t capacity_ = 0;
  std::size_t start_ = 0; // the first byte still waiting
  std::size_t end_ = 0;   // the byte after the last one waiting
  std::size_t align_ = 1;
};
