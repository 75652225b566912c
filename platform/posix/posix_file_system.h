#pragma once

#include <climits>

#include <sys/types.h>

#include "interfaces/file_system.h"

namespace mkdrive {

// Files through the POSIX calls. What create made is known by its identity, so that remove
// takes back that file and nothing else: under the name where the name still leads straight
// to it; through a symbolic link, the file behind it where this run created that file;
// otherwise (a file that was there before behind a link, a file renamed during the fill) the
// file is emptied through a descriptor kept for it, and whatever stands under the name is left.
class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem() = default;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;
  ~PosixFileSystem();

  CreateAnswer create(const char* name) override;
  WriteAnswer write(FileHandle handle, const char* bytes, std::uint16_t count,
                    std::uint16_t times) override;
  WriteAnswer write_once(FileHandle handle, const char* bytes, std::uint16_t count);
  SystemError close(FileHandle handle) override;
  SystemError remove(const char* name) override;
  const char* describe(SystemError error) override;

 private:
  bool is_made_file(const char* path) const;
  void let_go();

  // A second descriptor of the file that create made, open until remove or the end of the run.
  int kept_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  // Whether no file stood where the name led before the create.
  bool created_ = false;
  char resolved_[PATH_MAX] = {};
};

}  // namespace mkdrive
