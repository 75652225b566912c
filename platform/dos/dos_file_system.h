#pragma once

#include "interfaces/file_system.h"
#include "platform/dos/dos_messages.h"

namespace mkdrive {

// Files through the DOS calls of interrupt 21h. Critical errors are failed by a handler of the
// program's own, from the making of this on (DOS puts back its own at the end), and the line
// names their cause.
class DosFileSystem final : public FileSystem {
 public:
  DosFileSystem();
  CreateAnswer create(const char* name) override;
  WriteAnswer write(FileHandle handle, const char* bytes, std::uint16_t count,
                    std::uint16_t times) override;
  WriteAnswer write_once(FileHandle handle, const char* bytes, std::uint16_t count);
  SystemError close(FileHandle handle) override;
  SystemError remove(const char* name) override;
  const char* describe(SystemError error) override;

 private:
  // Backs the text that describe() returns for an unlisted code; the next such call overwrites it.
  UnknownDosError unknown_;
};

}  // namespace mkdrive
