// A stand-in for the encoder where a fault must be forced. Its options choose what it does; the
// last argument is the output file, as for lame.
//   (none)          reads its whole input, leaves a partial output file, writes three lines to
//                   its standard error with mixed line breaks, and exits with code 2
//   --copy          writes two silent MPEG audio frames (kFakeFramesBytes, 208 bytes) and then
//                   its input unchanged to the output file, and exits with code 0
//   --garbage       reads its whole input, writes bytes that are not MPEG audio to the output
//                   file and exits with code 0
//   --stop-after=N  reads N bytes of its input, writes nothing, exits with code 1 (an encoder
//                   that rejects its input part-way)
//   --no-output     reads its whole input, writes nothing, exits with code 0
//   --stall         never reads its input and never ends by itself
//   --skip-input=N  reads N bytes of its input, closes it, writes a small output file and exits
//                   with code 0 (an encoder that stops reading and still says all went well)
//   --hold=DIR      comes before one of the above: the k-th stand-in started with it creates
//                   DIR/started-k and waits until DIR/go-k exists, so that a test decides when
//                   each encoder may go on, however fast or slow the machine is
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Reads up to left bytes of the input, fewer when it ends first.
void ReadUpTo(long left) {
  char buffer[4096];
  while (left > 0) {
    const ssize_t n = read(0, buffer, left < 4096 ? static_cast<size_t>(left) : 4096);
    if (n <= 0) {
      break;
    }
    left -= n;
  }
}

// Takes the next free number k in dir (started-k), then waits for dir/go-k.
void HoldUntilGo(const std::string &dir) {
  int k = 1;
  for (;; ++k) {
    const int fd = open((dir + "/started-" + std::to_string(k)).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      break;
    }
    if (errno != EEXIST) {
      // No folder to hold in: fail as an encoder that cannot start would.
      std::exit(4);
    }
  }
  const std::string go = dir + "/go-" + std::to_string(k);
  while (access(go.c_str(), F_OK) != 0) {
    usleep(10000);
  }
}

} // namespace

int main(int argc, char *argv[]) {
  const char *output = argc > 1 ? argv[argc - 1] : nullptr;
  char buffer[65536];
  for (int i = 1; i < argc - 1; ++i) {
    const char *arg = argv[i];
    if (std::strncmp(arg, "--hold=", 7) == 0) {
      HoldUntilGo(arg + 7);
      continue;
    }
    if (std::strcmp(arg, "--stall") == 0) {
      for (;;) {
        pause();
      }
    }
    if (std::strcmp(arg, "--garbage") == 0) {
      while (read(0, buffer, sizeof buffer) > 0) {
      }
      std::FILE *out = std::fopen(output, "wb");
      if (out == nullptr) {
        return 3;
      }
      std::fputs("<html><body>503 Service Unavailable</body></html>\n", out);
      return std::fclose(out) == 0 ? 0 : 3;
    }
    if (std::strcmp(arg, "--no-output") == 0) {
      while (read(0, buffer, sizeof buffer) > 0) {
      }
      return 0;
    }
    if (std::strncmp(arg, "--stop-after=", 13) == 0) {
      ReadUpTo(std::atol(arg + 13));
      return 1;
    }
    if (std::strncmp(arg, "--skip-input=", 13) == 0) {
      ReadUpTo(std::atol(arg + 13));
      close(0);
      if (std::FILE *out = std::fopen(output, "wb")) {
        std::fputs("audio that is not the track's", out);
        std::fclose(out);
      }
      return 0;
    }
    if (std::strcmp(arg, "--copy") == 0) {
      std::FILE *out = std::fopen(output, "wb");
      if (out == nullptr) {
        return 3;
      }
      // MPEG-1 layer III, 32 kbit/s, 44.1 kHz: 104 bytes a frame.
      unsigned char frame[104] = {0xFF, 0xFB, 0x10, 0x00};
      std::fwrite(frame, 1, sizeof frame, out);
      std::fwrite(frame, 1, sizeof frame, out);
      ssize_t n;
      while ((n = read(0, buffer, sizeof buffer)) > 0) {
        std::fwrite(buffer, 1, static_cast<size_t>(n), out);
      }
      return std::fclose(out) == 0 ? 0 : 3;
    }
  }
  while (read(0, buffer, sizeof buffer) > 0) {
  }
  if (output != nullptr) {
    if (std::FILE *out = std::fopen(output, "wb")) {
      std::fputs("ID3", out);
      std::fclose(out);
    }
  }
  std::fputs("E1\r\nE2\rE3\n", stderr);
  return 2;
}
