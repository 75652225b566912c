#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/shared/byte_output.h"

namespace mkdrive {

// Writes all the bytes, as far as the descriptor takes them; false where it stops taking them.
bool write_all(int fd, std::string_view bytes);

// Bytes gathered for a file descriptor, so that a line goes out in one write, not one per cell.
class FdOutput final : public ByteOutput {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  ~FdOutput() { flush(); }
  FdOutput(const FdOutput&) = delete;
  FdOutput& operator=(const FdOutput&) = delete;

  void put(std::string_view bytes) override;
  void flush() override;

 private:
  int fd_;
  std::array<char, 1024> buffer_{};
  std::size_t used_ = 0;
};

}  // namespace mkdrive
