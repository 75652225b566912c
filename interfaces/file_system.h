#pragma once

#include <cstdint>

namespace mkdrive {

// The system's own error code, whole (errno, a Windows error, a DOS error), 0 for success.
using SystemError = std::int32_t;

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
  // Writes the count bytes `times` times over, one system call each, in order, and stops at the
  // first write that the system refuses or takes in part: answers that write's answer, else the
  // last write's.
  virtual WriteAnswer write(FileHandle handle, const char* bytes, std::uint16_t count,
                            std::uint16_t times) = 0;
  virtual SystemError close(FileHandle handle) = 0;
  // Takes back the file that the last create made, once it is closed, and nothing else: the
  // name is where it was made, but a system that can tell the file itself from what stands
  // under the name by now (a link, another file) goes by the file.
  virtual SystemError remove(const char* name) = 0;
  // The system's own words for an error code that one of the calls above gave, zero-terminated,
  // in the screen's characters.
  virtual const char* describe(SystemError error) = 0;

 protected:
  ~FileSystem() = default;
};

}  // namespace mkdrive
