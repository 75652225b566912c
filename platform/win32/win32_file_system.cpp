#include "platform/win32/win32_file_system.h"

#include <cstdio>

#include "platform/shared/written_times.h"
#include "platform/win32/message_reason.h"

namespace mkdrive {
namespace {

// GetLastError() of the call that failed; never 0, which would read as success.
SystemError last_error() {
  const DWORD error = GetLastError();
  return error != 0 ? static_cast<SystemError>(error) : ERROR_GEN_FAILURE;
}

// The file goes when its last handle is closed: the file itself, wherever a link led and
// whatever its name is by then.
bool delete_on_last_close(HANDLE file) {
  FILE_DISPOSITION_INFO gone{TRUE};
  return SetFileInformationByHandle(file, FileDispositionInfo, &gone, sizeof gone);
}

}  // namespace

Win32FileSystem::~Win32FileSystem() {
  let_go();
}

void Win32FileSystem::let_go() {
  if (kept_ != nullptr) {
    CloseHandle(kept_);
    kept_ = nullptr;
  }
}

CreateAnswer Win32FileSystem::create(const char* name) {
  wchar_t wide[MAX_PATH];
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide, MAX_PATH) == 0) {
    return {0, last_error()};
  }
  // DELETE, so that the file can be taken back through the handle.
  const HANDLE file = CreateFileW(wide, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return {0, last_error()};
  }
  // Windows keeps its devices' names (NUL, CON, COM1, ...) in every folder, whatever follows
  // the dot: what opened is then a character device, no file, and nothing is written to it. A
  // pipe is written as on Linux, where the name leads.
  if (GetFileType(file) == FILE_TYPE_CHAR) {
    CloseHandle(file);
    return {0, kNotAFile};
  }
  let_go();
  const HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, file, process, &kept_, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    const SystemError error = last_error();
    kept_ = nullptr;
    delete_on_last_close(file);
    CloseHandle(file);
    return {0, error};
  }
  file_ = file;
  return {kTheFile, 0};
}

WriteAnswer Win32FileSystem::write(FileHandle handle, const char* bytes, std::uint16_t count,
                                   std::uint16_t times) {
  return written_times(*this, handle, bytes, count, times);
}

WriteAnswer Win32FileSystem::write_once(FileHandle, const char* bytes, std::uint16_t count) {
  DWORD written = 0;
  if (!WriteFile(file_, bytes, count, &written, nullptr)) {
    return {0, last_error()};
  }
  return {static_cast<std::uint16_t>(written), 0};
}

SystemError Win32FileSystem::close(FileHandle) {
  if (!CloseHandle(file_)) {
    return last_error();
  }
  file_ = nullptr;
  return 0;
}

SystemError Win32FileSystem::remove(const char*) {
  if (kept_ == nullptr) {
    return ERROR_INVALID_HANDLE;
  }
  // The handle kept is the file's last one: closing it takes the file away.
  const SystemError error = delete_on_last_close(kept_) ? 0 : last_error();
  let_go();
  return error;
}

const char* Win32FileSystem::describe(SystemError error) {
  if (error == kNotAFile) {
    return "Is a device";
  }
  const auto code = static_cast<DWORD>(error);
  wchar_t text[sizeof message_];
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, text, sizeof message_, nullptr);
  if (reason_from_message(text, length, message_, sizeof message_) == 0) {
    std::snprintf(message_, sizeof message_, "Windows error %lu", code);
  }
  return message_;
}

}  // namespace mkdrive
