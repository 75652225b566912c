#include "platform/dos/dos_interruption.h"

#include <cstdint>

// The handler of interrupt 23h: notes the key and returns with IRET, which lets DOS go on with
// the call it was in. DOS has just shown "^C" and a line end at the cursor, where the program
// keeps its progress line: on the bottom row that line end scrolled the screen, which the
// handler takes back (scrolling down one row) once the cursor stands on the row that the
// program set it to, so that every row of the program's is where the program has it. It runs
// on DOS's registers: its notes are reached through CS, the program's one segment, and the
// video BIOS may lose BP, SI and DI.
asm(R"(
    .section .text.dos_break, "ax"
    .globl dos_break
dos_break:
    movb $1, %cs:dos_break_seen
    pushaw
    movb $3, %ah
    xorb %bh, %bh
    int $0x10
    cmpb %cs:bios_cursor_row, %dh
    jne 1f
    movw $0x0701, %ax
    movb $7, %bh
    xorw %cx, %cx
    movw $0x184F, %dx
    int $0x10
1:
    popaw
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
