#pragma once

#include "interfaces/file_system.h"

namespace mkdrive {

class PosixFileSystem final : public FileSystem {
 public:
  CreateAnswer create(const char* name) override;
  WriteAnswer write(FileHandle handle, const char* bytes, std::uint16_t count) override;
  SystemError close(FileHandle handle) override;
  SystemError remove(const char* name) override;
  const char* describe(SystemError error) override;
};

}  // namespace mkdrive
