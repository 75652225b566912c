#pragma once

#include <cstdint>

#include "app/text_field.h"
#include "interfaces/file_system.h"

namespace mkdrive {

// The result of the last operation on the channel: 0 for success, else the system's error code
// or one of the channel's own values below.
using FileStatus = std::uint8_t;

inline constexpr FileStatus kStatusOk = 0;
inline constexpr FileStatus kStatusNoFileOpen = 95;
inline constexpr FileStatus kStatusNotWritable = 97;
inline constexpr FileStatus kStatusShortWrite = kReservedError;

// The one output channel of a run: at most one file, open for writing.
class FileChannel {
 public:
  static constexpr std::uint8_t kClosed = 0;
  static constexpr std::uint8_t kWritable = 2;

  explicit FileChannel(FileSystem& system) : system_(system) {}

  void create_file(const TextField& name);
  // Writes the text and its zero terminator in one system write.
  void write_text(const TextField& text);
  void close_file();
  void delete_file(const TextField& name);

  FileStatus status() const { return status_; }

 private:
  FileSystem& system_;
  FileHandle handle_ = 0;
  std::uint8_t mode_ = kClosed;
  FileStatus status_ = kStatusOk;
};

}  // namespace mkdrive
