// Files the program opens on its own initiative (a cover picture beside the sheet, a rip log, an
// image that may carry a sheet, whatever a folder walk finds) may be links to a device, a FIFO or
// a socket. Opening one of those can block for ever (a FIFO without a writer) and reading it can
// go on without end (/dev/zero). So such a file is opened without blocking, accepted only when
// the descriptor itself is a regular file, and read with a limit on the bytes actually read,
// never on the size the file system reports.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

enum class TRegularFileError {
  None,
  Missing,    // nothing under the name, or a link that leads nowhere
  NotRegular, // a directory, a device, a FIFO, a socket
  TooLarge,   // more bytes than the limit allows
  Unreadable, // no permission, or a read failed
};

// An open regular file: a descriptor checked with fstat, closed with the object.
class TRegularFile {
public:
  TRegularFile() = default;
  // Opens path read-only without blocking and keeps it only when it is a regular file after
  // links are followed; Error() says why not.
  explicit TRegularFile(const QString &path);
  ~TRegularFile();
  TRegularFile(TRegularFile &&other) noexcept;
  TRegularFile &operator=(TRegularFile &&other) noexcept;
  TRegularFile(const TRegularFile &) = delete;
  TRegularFile &operator=(const TRegularFile &) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  TRegularFileError Error() const { return error_; }
  int Descriptor() const { return fd_; }
  // The size fstat reported at open.
  std::int64_t Size() const { return size_; }
  // A path that names this very descriptor (/proc/self/fd/N), for libraries that open by name:
  // they then read the file that was checked, not whatever the name leads to by now.
  QString DescriptorPath() const;
  // Reads from the current position to the end, at most maxBytes; TooLarge when there is more.
  TRegularFileError ReadAll(std::int64_t maxBytes, QByteArray &bytes);

private:
  void Close();
  int fd_ = -1;
  std::int64_t size_ = 0;
  TRegularFileError error_ = TRegularFileError::Missing;
};

// The whole file at path, at most maxBytes of it; bytes is empty unless the result is None.
TRegularFileError ReadRegularFile(const QString &path, std::int64_t maxBytes, QByteArray &bytes);

// True when path leads to a regular file (links followed), checked on an opened descriptor so
// that a FIFO never blocks the caller.
bool IsRegularFile(const QString &path);
