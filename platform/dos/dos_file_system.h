#pragma once

#include "interfaces/file_system.h"
#include "platform/dos/dos_messages.h"

namespace mkdrive {

// Files through the DOS calls of interrupt 21h.
class DosFileSystem final : public FileSystem {
 public:
  CreateAnswer create(const char* name) override;
  WriteAnswer write(FileHandle handle, const char* bytes, std::uint16_t count,
                    std::uint16_t times) override;
  WriteAnswer write_once(FileHandle handle, const char* bytes, std::uint16_t count);
  SystemError close(FileHandle handle) override;
  SystemError remove(const char* name) override;
  const char* describe(SystemError error) override;

 private:
  UnknownDosError unknown_;
};

}  // namespace mkdrive
