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
  std::size_t sent = 0;
  while (sent < used_) {
    const ssize_t n = ::write(fd_, buffer_.data() + sent, used_ - sent);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;  // a screen that takes nothing more loses the rest; the run goes on
    }
    sent += static_cast<std::size_t>(n);
  }
  used_ = 0;
}

}  // namespace mkdrive
