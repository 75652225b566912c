// SCRDUMP.COM: saves the text screen, so that tests on the host can read what DOS showed.
// SCREEN.BIN holds the 4,000 bytes of the 80 x 25 text buffer at B800:0000 (character and
// attribute for each cell), then the cursor's column and row.

#include <cstdint>

#include "platform/dos/bios_screen.h"
#include "platform/dos/dos_file_system.h"

namespace {

constexpr std::uint16_t kCells = 80 * 25 * 2;
char dump[kCells + 2];

void copy_text_buffer(char* destination) {
  std::uint32_t count = kCells;
  asm volatile(
      "pushw %%ds\n\t"
      "movw $0xB800, %%ax\n\t"
      "movw %%ax, %%ds\n\t"
      "xorl %%esi, %%esi\n\t"
      "rep movsb\n\t"
      "popw %%ds"
      : "+D"(destination), "+c"(count)
      :
      : "ax", "si", "memory");
}

}  // namespace

// Called from the start-up code alone, which link-time optimisation cannot see.
extern "C" [[gnu::used]] int dos_main() {
  mkdrive::BiosScreen screen;
  const mkdrive::CursorPosition cursor = screen.read_cursor();
  copy_text_buffer(dump);
  dump[kCells] = static_cast<char>(cursor.column);
  dump[kCells + 1] = static_cast<char>(cursor.row);
  mkdrive::DosFileSystem files;
  const mkdrive::CreateAnswer file = files.create("SCREEN.BIN");
  if (file.error != 0) {
    return 1;
  }
  const mkdrive::WriteAnswer written = files.write_once(file.handle, dump, sizeof dump);
  return files.close(file.handle) != 0 || written.count_written != sizeof dump;
}
