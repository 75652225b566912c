#pragma once

#include <cstdint>

#include "app/text_field.h"
#include "interfaces/file_system.h"

namespace mkdrive {

// The result of the last operation on the channel: 0 for success, else the low byte of the
// system's error code or one of the channel's own values below.
using FileStatus = std::uint8_t;

inline constexpr FileStatus kStatusOk = 0;
inline constexpr FileStatus kStatusNoFileOpen = 95;
inline constexpr FileStatus kStatusNotWritable = 97;
inline constexpr FileStatus kStatusShortWrite = 255;

// The status byte kept of a system's error code: its low byte, but never 0, which would read as
// success. Only whether a status is 0 is ever tested; the whole code goes beside it.
constexpr FileStatus status_of(SystemError error) {
  const auto low_byte = static_cast<FileStatus>(error & 0xFF);
  return low_byte != 0 ? low_byte : FileStatus{1};
}

// The one output channel of a run: at most one file, open for writing.
class FileChannel {
 public:
  static constexpr std::uint8_t kClosed = 0;
  static constexpr std::uint8_t kWritable = 2;

  explicit FileChannel(FileSystem& system) : system_(system) {}

  void create_file(const TextField& name);
  // Writes the text and its zero terminator, one system write each time, `times` times over, and
  // stops at the first write that fails. Each write leaves its status; the loop reads every one.
  void write_text(const TextField& text, std::uint16_t times);
  void close_file();
  void delete_file(const TextField& name);

  FileStatus status() const { return status_; }
  // The whole code that the system gave for the last operation, 0 where it gave none: the
  // operation succeeded, or the status is one of the channel's own.
  SystemError system_error() const { return system_error_; }

 private:
  // One copy for the four operations: GCC's size estimates, made for 32-bit code, would put
  // one in each, which the 16-bit DOS program pays for in bytes.
  [[gnu::noinline]] void take(SystemError error) {
    system_error_ = error;
    status_ = error == 0 ? kStatusOk : status_of(error);
  }
  void set_own(FileStatus status) {
    system_error_ = 0;
    status_ = status;
  }

  FileSystem& system_;
  FileHandle handle_ = 0;
  std::uint8_t mode_ = kClosed;
  FileStatus status_ = kStatusOk;
  SystemError system_error_ = 0;
};

}  // namespace mkdrive
