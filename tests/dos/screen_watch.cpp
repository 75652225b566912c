// WATCH.COM: watches one row of the text screen while other programs run, so that tests on the
// host can read what a program showed before it ended. Run once, it stays resident, hooked to
// the timer's tick (interrupt 1Ch, about 18.2 times a second), and at each tick where the row
// differs from what it last kept, keeps the BIOS tick count and the row's 80 characters. Run
// again, it unhooks the resident copy and saves what it kept as WATCH.BIN: the number of
// entries, a word, then each entry, the tick count (4 bytes) and the characters.
//
// The interrupt calls nothing of DOS, which may be in the middle of a call of its own; it only
// copies memory, on the stack of whatever it interrupted.

#include <cstdint>

#include "platform/dos/dos_file_system.h"

// The row under the tool's four-line banner on a cleared screen, where its progress line stands.
#define WATCH_ROW_OFFSET 640
#define WATCH_ENTRY_BYTES 84
#define WATCH_ENTRIES 480
#define WATCH_TEXT(x) #x
#define WATCH_STRING(x) WATCH_TEXT(x)

extern "C" {
// Laid out one after the other, as the interrupt below and the copy that saves them see them.
struct [[gnu::packed]] Watched {
  std::uint16_t signature;
  std::uint16_t previous_offset;
  std::uint16_t previous_segment;
  std::uint16_t count;
  char entries[WATCH_ENTRIES][WATCH_ENTRY_BYTES];
};
[[gnu::used]] Watched watched;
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
    mov %cs:watched+6, %di
    cmp $)" WATCH_STRING(WATCH_ENTRIES) R"(, %di
    jae 2f
    imul $)" WATCH_STRING(WATCH_ENTRY_BYTES) R"(, %di, %di
    add $watched+8, %di
    mov $0x40, %ax
    mov %ax, %ds
    mov 0x6C, %ax
    stosw
    mov 0x6E, %ax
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
    cmpw $0, watched+6
    je 3f
    lea -80(%di), %si            # the row just kept, against the one kept before it
    sub $80 + )" WATCH_STRING(WATCH_ENTRY_BYTES) R"(, %di
    mov $80, %cx
    repe cmpsb
    je 2f
3:  incw watched+6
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

struct Vector {
  std::uint16_t offset;
  std::uint16_t segment;
};

Vector timer_vector() {
  std::uint16_t offset;
  std::uint16_t segment;
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %%ax\n\t"
      "popw %%es"
      : "=a"(segment), "=b"(offset)
      : "a"(0x351C)
      : "cc");
  return {offset, segment};
}

void set_timer_vector(Vector vector) {
  asm volatile(
      "pushw %%ds\n\t"
      "movw %%cx, %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      :
      : "a"(0x251C), "c"(vector.segment), "d"(vector.offset)
      : "cc", "memory");
}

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

std::uint16_t offset_of_tick() {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(&watch_tick));
}

}  // namespace

extern "C" char __bss_end[];

// Called from the start-up code alone, which link-time optimisation cannot see.
extern "C" [[gnu::used]] int dos_main() {
  const Vector vector = timer_vector();
  std::uint16_t resident_signature = 0;
  if (vector.offset == offset_of_tick()) {
    asm volatile("pushw %%ds\n\tmovw %%ax, %%ds\n\tmovw (%%bx), %%ax\n\tpopw %%ds"
                 : "=a"(resident_signature)
                 : "a"(vector.segment), "b"(&watched.signature)
                 : "memory");
  }
  if (resident_signature != kSignature) {
    watched.signature = kSignature;
    watched.previous_offset = vector.offset;
    watched.previous_segment = vector.segment;
    std::uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    set_timer_vector({offset_of_tick(), segment});
    // Stays resident up to the end of what it keeps, with return code 0.
    const auto paragraphs =
        static_cast<std::uint16_t>((reinterpret_cast<std::uintptr_t>(__bss_end) + 15) / 16);
    asm volatile("int $0x21" : : "a"(0x3100), "d"(paragraphs));
    __builtin_unreachable();
  }
  copy_from(vector.segment);
  set_timer_vector({watched.previous_offset, watched.previous_segment});
  mkdrive::DosFileSystem files;
  const mkdrive::CreateAnswer file = files.create("WATCH.BIN");
  if (file.error != 0) {
    return 1;
  }
  const auto bytes = static_cast<std::uint16_t>(2 + watched.count * WATCH_ENTRY_BYTES);
  const mkdrive::WriteAnswer written =
      files.write(file.handle, reinterpret_cast<const char*>(&watched.count), bytes);
  return files.close(file.handle) != 0 || written.count_written != bytes;
}
