// MIDNIGHT.COM: sets the BIOS's tick count (interrupt 1Ah, AH 01h) to six seconds before
// midnight, so that a test sees what a program does across it; and stays resident on the
// timer's tick to take the count back to 0 there, setting the midnight flag at 0040:0070h, as a
// PC's BIOS does (DOSBox 0.74's counts on past a day). Where the BIOS did it already, the count
// it sees is below a day's, and it does nothing (QEMU's SeaBIOS does it first).
//
// It also counts, in the BIOS's intra-application area at 0040:00F0h, the calls of interrupt
// 1Ah, AH 00h, made by the programs started after it: each takes in and clears the midnight
// flag, which a DOS whose disk driver does not read the count itself never sees again. The
// kernel (below it, or in the HMA) and the BIOS are not counted.

#include <cstdint>

#include "tests/dos/timer_hook.h"

extern "C" {
[[gnu::used]] mkdrive::Vector midnight_previous;
[[gnu::used]] mkdrive::Vector clock_previous;
void midnight_tick();
void clock_call();
}

asm(R"(
    .section .text.midnight_tick, "ax"
    .code16
    .globl midnight_tick
midnight_tick:
    push %ds
    push %ax
    mov $0x40, %ax
    mov %ax, %ds
    cmpl $0x1800B0, 0x6C         # a day of ticks
    jb 1f
    movl $0, 0x6C
    movb $1, 0x70
1:  pop %ax
    pop %ds
    ljmp *%cs:midnight_previous

    .section .text.clock_call, "ax"
    .globl clock_call
clock_call:
    test %ah, %ah
    jnz 2f
    push %bp
    mov %sp, %bp
    push %ax
    push %ds
    mov 4(%bp), %ax              # the caller's segment
    cmp $0xA000, %ax
    jae 1f
    push %bx
    mov %cs, %bx
    cmp %bx, %ax
    pop %bx
    jbe 1f
    mov $0x40, %ax
    mov %ax, %ds
    incw 0xF0
1:  pop %ds
    pop %ax
    pop %bp
2:  ljmp *%cs:clock_previous
    .code16gcc
)");

// Called from the start-up code alone, which link-time optimisation cannot see.
extern "C" [[gnu::used]] int dos_main() {
  // 1,573,040 ticks make a day; six seconds are 109 of them.
  constexpr std::uint32_t kTicks = 0x1800B0 - 109;
  asm volatile("int $0x1A" : : "a"(0x0100), "c"(kTicks >> 16), "d"(kTicks & 0xFFFF) : "cc");
  asm volatile("movw %w0, %%fs\n\tmovw $0, %%fs:0xF0" : : "r"(0x40) : "memory");
  mkdrive::hook_timer(midnight_tick, midnight_previous);
  mkdrive::hook_timer(clock_call, clock_previous, 0x1A);
  mkdrive::stay_resident();
}
