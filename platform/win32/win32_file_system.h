#pragma once

#include <windows.h>

#include <array>

#include "interfaces/file_system.h"

namespace mkdrive {

class Win32FileSystem final : public FileSystem {
 public:
  CreateAnswer create(const char* name) override;
  WriteAnswer write(FileHandle handle, const char* bytes, std::uint16_t count) override;
  SystemError close(FileHandle handle) override;
  SystemError remove(const char* name) override;
  const char* describe(SystemError error) override;

 private:
  SystemError fail();
  HANDLE handle_of(FileHandle handle) const;

  // Windows handles do not fit a 16-bit file handle: files are numbered by their slot here.
  std::array<HANDLE, 4> open_{};
  // The whole code of the last failure, so that its message is the system's own.
  DWORD last_error_ = 0;
  char message_[160] = {};
};

}  // namespace mkdrive
