#pragma once

#include <cstdint>

namespace mkdrive {

// The system's low byte of an error code, 0 for success.
using SystemError = std::uint8_t;

// A code that no file system gives, so that the file channel can keep it for its own: a write
// that the system took only in part. A system whose own code would read as it gives another.
inline constexpr SystemError kReservedError = 255;

using FileHandle = std::uint16_t;

struct CreateAnswer {
  FileHandle handle = 0;
  SystemError error = 0;
};

struct WriteAnswer {
  std::uint16_t count_written = 0;
  SystemError error = 0;
};

// The system's file calls, one system call each, as DOS offers them.
class FileSystem {
 public:
  // Creates a normal file, cutting an existing one of that name to length 0.
  virtual CreateAnswer create(const char* name) = 0;
  virtual WriteAnswer write(FileHandle handle, const char* bytes, std::uint16_t count) = 0;
  virtual SystemError close(FileHandle handle) = 0;
  virtual SystemError remove(const char* name) = 0;
  // The system's own words for an error code, zero-terminated.
  virtual const char* describe(SystemError error) = 0;

 protected:
  ~FileSystem() = default;
};

}  // namespace mkdrive
