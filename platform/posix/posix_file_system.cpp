#include "platform/posix/posix_file_system.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shared/written_times.h"

namespace mkdrive {
namespace {

// errno of the call that failed; never 0, which would read as success.
SystemError last_error() {
  return errno != 0 ? errno : EIO;
}

}  // namespace

PosixFileSystem::~PosixFileSystem() {
  let_go();
}

void PosixFileSystem::let_go() {
  if (kept_ >= 0) {
    ::close(kept_);
    kept_ = -1;
  }
}

CreateAnswer PosixFileSystem::create(const char* name) {
  struct stat before {};
  created_ = ::stat(name, &before) != 0 && errno == ENOENT;
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    return {0, last_error()};
  }
  struct stat made {};
  ::fstat(fd, &made);
  device_ = made.st_dev;
  inode_ = made.st_ino;
  let_go();
  // The interface's handle has 16 bits, as DOS's: a descriptor above them would name another
  // file in every later call, so it is refused as one too many.
  if (fd > 0xFFFF || (kept_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0)) < 0) {
    const SystemError error = fd > 0xFFFF ? EMFILE : last_error();
    ::close(fd);
    if (is_made_file(name)) {
      ::unlink(name);
    }
    return {0, error};
  }
  return {static_cast<FileHandle>(fd), 0};
}

WriteAnswer PosixFileSystem::write(FileHandle handle, const char* bytes, std::uint16_t count,
                                   std::uint16_t times) {
  return written_times(*this, handle, bytes, count, times);
}

WriteAnswer PosixFileSystem::write_once(FileHandle handle, const char* bytes, std::uint16_t count) {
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

bool PosixFileSystem::is_made_file(const char* path) const {
  struct stat now {};
  return ::lstat(path, &now) == 0 && now.st_dev == device_ && now.st_ino == inode_;
}

SystemError PosixFileSystem::remove(const char* name) {
  SystemError error = 0;
  if (is_made_file(name)) {
    error = ::unlink(name) == 0 ? 0 : last_error();
  } else if (created_ && ::realpath(name, resolved_) != nullptr && is_made_file(resolved_)) {
    // The name is a link to the file that this run created: the file goes, the link stays.
    error = ::unlink(resolved_) == 0 ? 0 : last_error();
  } else {
    // No name leads to the file that this run may take away: nothing of the fill stays in it.
    error = ::ftruncate(kept_, 0) == 0 ? 0 : last_error();
  }
  let_go();
  return error;
}

const char* PosixFileSystem::describe(SystemError error) {
  return std::strerror(error);
}

}  // namespace mkdrive
