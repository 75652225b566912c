#pragma once

#include <string_view>

#include "platform/shared/gathered_output.h"

namespace mkdrive {

// Writes all the bytes, as far as the descriptor takes them; false where it stops taking them.
bool write_all(int fd, std::string_view bytes);

// Bytes gathered for a file descriptor.
class FdOutput final : public GatheredOutput {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  ~FdOutput() { flush(); }
  FdOutput(const FdOutput&) = delete;
  FdOutput& operator=(const FdOutput&) = delete;

 private:
  void send(std::string_view bytes) override { write_all(fd_, bytes); }

  int fd_;
};

}  // namespace mkdrive
