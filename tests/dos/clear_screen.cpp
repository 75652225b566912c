// CLEAR.COM: clears the 80 x 25 text screen and puts the cursor at its top left, as CLS does,
// through the video BIOS alone. DOSBox-X's own CLS goes through its console device, which in
// the emulator's WebAssembly build traps now and then on a loaded machine.

#include "platform/dos/bios_screen.h"
#include "platform/dos/video_bios.h"

// Called from the start-up code alone, which link-time optimisation cannot see.
extern "C" [[gnu::used]] int dos_main() {
  // Scrolls every row of the window away (AH 06h, AL 0: all of it), filling with blanks in
  // attribute 7, from row 0, column 0 to row 24, column 79.
  mkdrive::video_bios(0x0600, 0x0700, 0x0000, 0x184F);
  mkdrive::BiosScreen().set_cursor({0, 0});
  return 0;
}
