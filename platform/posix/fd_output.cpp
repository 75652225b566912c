#include "platform/posix/fd_output.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace mkdrive {

void FdOutput::put(std::string_view bytes) {
  if (bytes.size() > buffer_.size() - used_) {
    flush();
  }
  if (bytes.size() > buffer_.size()) {
    return;  // never asked for: the screen puts a glyph or an escape sequence at a time
  }
  std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void FdOutput::flush() {
  // A screen that takes nothing more loses the rest; the run goes on.
  write_all(fd_, {buffer_.data(), used_});
  used_ = 0;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace mkdrive
