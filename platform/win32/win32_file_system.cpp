#include "platform/win32/win32_file_system.h"

#include <cstdio>

#include "platform/win32/error_status.h"

namespace mkdrive {

SystemError Win32FileSystem::fail() {
  last_error_ = GetLastError();
  return status_of_windows_error(last_error_);
}

HANDLE Win32FileSystem::handle_of(FileHandle handle) const {
  return handle >= 1 && handle <= open_.size() ? open_[handle - 1] : nullptr;
}

CreateAnswer Win32FileSystem::create(const char* name) {
  for (std::size_t slot = 0; slot < open_.size(); ++slot) {
    if (open_[slot] != nullptr) {
      continue;
    }
    const HANDLE file =
        CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      return {0, fail()};
    }
    open_[slot] = file;
    return {static_cast<FileHandle>(slot + 1), 0};
  }
  SetLastError(ERROR_TOO_MANY_OPEN_FILES);
  return {0, fail()};
}

WriteAnswer Win32FileSystem::write(FileHandle handle, const char* bytes, std::uint16_t count) {
  DWORD written = 0;
  if (!WriteFile(handle_of(handle), bytes, count, &written, nullptr)) {
    return {0, fail()};
  }
  return {static_cast<std::uint16_t>(written), 0};
}

SystemError Win32FileSystem::close(FileHandle handle) {
  if (!CloseHandle(handle_of(handle))) {
    return fail();
  }
  open_[handle - 1] = nullptr;
  return 0;
}

SystemError Win32FileSystem::remove(const char* name) {
  return DeleteFileA(name) ? 0 : fail();
}

const char* Win32FileSystem::describe(SystemError error) {
  const DWORD code = windows_error_to_describe(error, last_error_);
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, message_, sizeof message_, nullptr);
  // The message ends a line of its own; here it ends the failure line.
  while (length > 0 && (message_[length - 1] == '\r' || message_[length - 1] == '\n' ||
                        message_[length - 1] == ' ')) {
    --length;
  }
  message_[length] = '\0';
  if (length == 0) {
    std::snprintf(message_, sizeof message_, "Windows error %lu", code);
  }
  return message_;
}

}  // namespace mkdrive
