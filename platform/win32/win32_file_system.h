#pragma once

#include <windows.h>

#include <array>

#include "interfaces/file_system.h"

namespace mkdrive {

// Files through the wide Windows calls, names taken as UTF-8. What create made is taken back
// through a handle kept to it, never by name.
class Win32FileSystem final : public FileSystem {
 public:
  Win32FileSystem() = default;
  Win32FileSystem(const Win32FileSystem&) = delete;
  Win32FileSystem& operator=(const Win32FileSystem&) = delete;
  ~Win32FileSystem();

  CreateAnswer create(const char* name) override;
  WriteAnswer write(FileHandle handle, const char* bytes, std::uint16_t count) override;
  SystemError close(FileHandle handle) override;
  SystemError remove(const char* name) override;
  const char* describe(SystemError error) override;

 private:
  HANDLE handle_of(FileHandle handle) const;
  void let_go();

  // Windows handles do not fit a 16-bit file handle: files are numbered by their slot here.
  std::array<HANDLE, 4> open_{};
  // A second handle to the file that create made, open until remove or the end of the run.
  HANDLE kept_ = nullptr;
  char message_[160] = {};
};

}  // namespace mkdrive
