// WATCH.COM: watches one row of the text screen while other programs run, so that tests on the host
// can read what a program showed before it ended. Run once, it stays resident, hooked to the
// timer's tick (interrupt 1Ch, about 18.2 times a second), and keeps each row that differs from the
// one it kept last: the BIOS tick count and midnight flag when it came and its 80 characters. A row
// is kept once two ticks in a row have found it, so that a row caught while a program was writing
// it, half old and half new, is not. Run again, it waits three ticks, unhooks the resident copy and
// saves what it kept as WATCH.BIN: the number of entries, a word, then each entry, the tick count
// (3 bytes), the BIOS's midnight flag (a byte) and the characters.
//
// The interrupt calls nothing of DOS, which may be in the middle of a call of its own; it only
// copies memory, on the stack of whatever it interrupted.

#include <cstddef>
#include <cstdint>

#include "platform/dos/bios_tick_clock.h"
#include "platform/dos/dos_file_system.h"
#include "tests/dos/timer_hook.h"

// The row under the tool's four-line banner on a cleared screen, where its progress line stands.
#define WATCH_ROW_OFFSET 640
#define WATCH_ENTRY_BYTES 84
#define WATCH_ENTRIES 480
#define WATCH_TEXT(x) #x
#define WATCH_STRING(x) WATCH_TEXT(x)

extern "C" {
// Laid out one after the other, as the interrupt below and the copy that saves them see them.
struct Watched {
  std::uint16_t signature;
  mkdrive::Vector previous;
  std::uint16_t count;
  // The row as the last tick found it, and as this one does.
  char pending[WATCH_ENTRY_BYTES];
  char found[WATCH_ENTRY_BYTES];
  char entries[WATCH_ENTRIES][WATCH_ENTRY_BYTES];
};
[[gnu::used]] Watched watched;
static_assert(offsetof(Watched, previous) == 2 && offsetof(Watched, count) == 6 &&
              offsetof(Watched, pending) == 8 && offsetof(Watched, found) == 92 &&
              offsetof(Watched, entries) == 176);
void watch_tick();
}

constexpr std::uint16_t kSignature = 0x5457;

asm(R"(
    .section .text.watch_tick, "ax"
    .code16
    .globl watch_tick
watch_tick:
    cld
    push %ax
    push %cx
    push %si
    push %di
    push %ds
    push %es
    push %cs
    pop %es
    mov $watched+92, %di         # the row found now, with the tick count
    mov $0x40, %ax
    mov %ax, %ds
    mov 0x6C, %ax
    stosw
    mov 0x6E, %al
    mov 0x70, %ah                # the midnight flag, in the count's top byte, which is 0
    stosw
    mov $0xB800, %ax
    mov %ax, %ds
    mov $)" WATCH_STRING(WATCH_ROW_OFFSET) R"(, %si
    mov $80, %cx
1:  lodsw                        # a character and its attribute: the character kept
    stosb
    loop 1b
    push %cs
    pop %ds
    mov $watched+92+4, %si
    mov $watched+8+4, %di
    mov $80, %cx
    repe cmpsb
    jne 4f                       # not what the last tick found: pending
    mov watched+6, %di
    cmp $)" WATCH_STRING(WATCH_ENTRIES) R"(, %di
    jae 2f
    test %di, %di
    jz 3f
    imul $)" WATCH_STRING(WATCH_ENTRY_BYTES) R"(, %di, %di
    add $watched+176-)" WATCH_STRING(WATCH_ENTRY_BYTES) R"(+4, %di
    mov $watched+8+4, %si
    mov $80, %cx
    repe cmpsb
    je 2f                        # kept already
3:  mov watched+6, %di
    imul $)" WATCH_STRING(WATCH_ENTRY_BYTES) R"(, %di, %di
    add $watched+176, %di
    mov $watched+8, %si
    mov $)" WATCH_STRING(WATCH_ENTRY_BYTES) R"(, %cx
    rep movsb
    incw watched+6
    jmp 2f
4:  mov $watched+92, %si
    mov $watched+8, %di
    mov $)" WATCH_STRING(WATCH_ENTRY_BYTES) R"(, %cx
    rep movsb
2:  pop %es
    pop %ds
    pop %di
    pop %si
    pop %cx
    pop %ax
    ljmp *%cs:watched+2
    .code16gcc
)");

namespace {

// Copies what the resident copy kept, at the same offsets of its own segment, into this one.
void copy_from(std::uint16_t segment) {
  std::uint32_t count = sizeof watched;
  void* to = &watched;
  const void* from = &watched;
  asm volatile(
      "pushw %%ds\n\t"
      "movw %%ax, %%ds\n\t"
      "rep movsb\n\t"
      "popw %%ds"
      : "+D"(to), "+S"(from), "+c"(count)
      : "a"(segment)
      : "memory");
}

}  // namespace

// Called from the start-up code alone, which link-time optimisation cannot see.
extern "C" [[gnu::used]] int dos_main() {
  const mkdrive::Vector vector = mkdrive::timer_vector();
  std::uint16_t resident_signature = 0;
  if (vector.offset == static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(watch_tick))) {
    asm volatile("pushw %%ds\n\tmovw %%ax, %%ds\n\tmovw (%%bx), %%ax\n\tpopw %%ds"
                 : "=a"(resident_signature)
                 : "a"(vector.segment), "b"(&watched.signature)
                 : "memory");
  }
  if (resident_signature != kSignature) {
    watched.signature = kSignature;
    mkdrive::hook_timer(watch_tick, watched.previous);
    mkdrive::stay_resident();
  }
  // Three ticks more, so that the row as the last program left it is kept too.
  mkdrive::BiosTickClock clock;
  for (int ticks = 0; ticks < 3; ++ticks) {
    const std::uint32_t now = clock.milliseconds();
    while (clock.milliseconds() == now) {
    }
  }
  copy_from(vector.segment);
  mkdrive::set_timer_vector(watched.previous);
  mkdrive::DosFileSystem files;
  const mkdrive::CreateAnswer file = files.create("WATCH.BIN");
  if (file.error != 0) {
    return 1;
  }
  const auto bytes = static_cast<std::uint16_t>(watched.count * WATCH_ENTRY_BYTES);
  const bool written =
      files.write_once(file.handle, reinterpret_cast<const char*>(&watched.count), 2)
              .count_written == 2 &&
      files.write_once(file.handle, watched.entries[0], bytes).count_written == bytes;
  return files.close(file.handle) != 0 || !written;
}
