#include "platform/dos/dos_interruption.h"

#include <cstdint>

// The handler of interrupt 23h: notes the key and returns with IRET, which lets DOS go on with
// the call it was in. It runs on DOS's registers: the note is reached through CS, the program's
// one segment.
asm(R"(
    .section .text.dos_break, "ax"
    .globl dos_break
dos_break:
    movb $1, %cs:dos_break_seen
    iretw
    .section .bss.dos_break_seen, "aw", @nobits
    .globl dos_break_seen
dos_break_seen:
    .skip 1
)");

extern "C" {
extern char dos_break[];
extern volatile std::uint8_t dos_break_seen;
}

namespace mkdrive {

DosInterruption::DosInterruption() {
  // A Ctrl-Break from before the run is not this run's: its flag is taken off, and the note of
  // it too.
  requested();
  dos_break_seen = 0;
  std::uint16_t ax = 0x2523;  // set the vector of interrupt 23h to DS:DX
  asm volatile("int $0x21" : "+a"(ax) : "d"(dos_break) : "memory");
}

bool DosInterruption::requested() {
  // The BIOS sets bit 7 of 0040:0071h at Ctrl-Break and leaves it set. It is taken off once
  // seen: the program has answered the key, and the shell after it need not (where it reads the
  // flag).
  bool break_pressed;
  asm volatile("movw %w1, %%fs\n\tbtrw $7, %%fs:0x71"
               : "=@ccc"(break_pressed)
               : "r"(0x40)
               : "memory");
  if (break_pressed) {
    dos_break_seen = 1;
  }
  return dos_break_seen != 0;
}

}  // namespace mkdrive
