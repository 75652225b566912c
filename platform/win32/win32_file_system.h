#pragma once

#include <windows.h>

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
  WriteAnswer write(FileHandle handle, const char* bytes, std::uint16_t count,
                    std::uint16_t times) override;
  WriteAnswer write_once(FileHandle handle, const char* bytes, std::uint16_t count);
  SystemError close(FileHandle handle) override;
  SystemError remove(const char* name) override;
  const char* describe(SystemError error) override;

 private:
  void let_go();

  // A run opens one file: the channel's handle names it, and the system's handle, which does
  // not fit the channel's 16 bits, is kept here.
  static constexpr FileHandle kTheFile = 1;
  // The code of create's own refusal of a device, in the range that Windows leaves to programs
  // (bit 29 set): no system error has it.
  static constexpr SystemError kNotAFile = SystemError{1} << 29;
  HANDLE file_ = nullptr;
  // A second handle to the file that create made, open until remove or the end of the run.
  HANDLE kept_ = nullptr;
  char message_[160] = {};
};

}  // namespace mkdrive
