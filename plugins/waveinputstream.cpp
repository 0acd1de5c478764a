// TWaveInputStream: opening, reading and closing one input stream.
#include "plugins/waveinputstream.h"

#include "messages/error.h"
#include "messages/format.h"
#include "messages/str.h"
#include "plugins/wavestreampi.h"

TWaveInputStream::TWaveInputStream(TWaveStreamPI *plugin, const QString &fileName) {
  if (!plugin)
    throw TError(str::_err_WSInvalidInputPlugin);
  plugin_ = plugin;
  // Any failure in OpenHandle becomes the one error naming fileName: a missing input function or a
  // null handle from the plug-in. handle_ stays null, and the destructor does not run.
  try {
    handle_ = plugin_->OpenHandle(fileName, &Format);
  } catch (...) {
    throw TError(str::Format(str::_err_s_WSInputFileError, {fileName}));
  }
  SampleCount = plugin_->SampleCountOf(handle_);
}

TWaveInputStream::~TWaveInputStream() {
  if (plugin_ && handle_)
    plugin_->CloseHandle(handle_);
}

int TWaveInputStream::Read(void *buffer, int frames) {
  if (!plugin_ || !handle_)
    return -1;
  const int n = plugin_->ReadHandle(handle_, buffer, frames);
  // Only delivered frames advance the position; 0 at the end and -1 on failure leave it.
  if (n > 0)
    position_ += static_cast<std::uint32_t>(n);
  return n;
}

bool TWaveInputStream::Seek(std::uint32_t frame) {
  if (!plugin_ || !handle_)
    return false;
  // A result other than the requested frame, including -1, fails without moving position_.
  if (plugin_->SeekHandle(handle_, frame) != static_cast<std::int64_t>(frame))
    return false;
  position_ = frame;
  return true;
}
