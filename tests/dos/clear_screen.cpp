// CLEAR.COM: clears the 80 x 25 text screen and puts the cursor at its top left, as CLS does,
// through the video BIOS alone. DOSBox-X's own CLS goes through its console device, which in
// the emulator's WebAssembly build traps now and then on a loaded machine.

#include <cstdint>

#include "platform/dos/bios_screen.h"

// Called from the start-up code alone, which link-time optimisation cannot see.
extern "C" [[gnu::used]] int main() {
  // Scrolls every row of the window away, filling with blanks in attribute 7.
  std::uint16_t ax = 0x0600;
  std::uint16_t bx = 0x0700;
  std::uint16_t cx = 0x0000;
  std::uint16_t dx = 0x184F;
  asm volatile(
      "pushl %%ebp\n\t"
      "int $0x10\n\t"
      "popl %%ebp"
      : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
      :
      : "si", "di", "cc", "memory");
  mkdrive::BiosScreen().set_cursor({0, 0});
  return 0;
}
