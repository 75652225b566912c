#include "platform/posix/posix_file_system.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace mkdrive {
namespace {

// errno as one byte; an error whose low byte were 0 must not read as success.
SystemError last_error() {
  const int error = errno;
  return static_cast<SystemError>(error > 0 && error < kReservedError ? error : EIO);
}

}  // namespace

CreateAnswer PosixFileSystem::create(const char* name) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    return {0, last_error()};
  }
  if (fd > 0xFFFF) {
    ::close(fd);
    ::unlink(name);
    return {0, EMFILE};
  }
  return {static_cast<FileHandle>(fd), 0};
}

WriteAnswer PosixFileSystem::write(FileHandle handle, const char* bytes, std::uint16_t count) {
  ssize_t written;
  do {
    written = ::write(handle, bytes, count);
  } while (written < 0 && errno == EINTR);
  if (written < 0) {
    return {0, last_error()};
  }
  return {static_cast<std::uint16_t>(written), 0};
}

SystemError PosixFileSystem::close(FileHandle handle) {
  return ::close(handle) == 0 ? 0 : last_error();
}

SystemError PosixFileSystem::remove(const char* name) {
  return ::unlink(name) == 0 ? 0 : last_error();
}

const char* PosixFileSystem::describe(SystemError error) {
  return std::strerror(error);
}

}  // namespace mkdrive
