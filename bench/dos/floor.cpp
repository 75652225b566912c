// FLOOR.COM: the least that a DOS program can do to make the drive file that MKDRIVE.COM makes,
// for the DOS benchmark to measure it against. "FLOOR SIZE" makes FLOOR.ADF, SIZE MiB (1 to
// 32767) of the same 64-byte records: one write per record, the carry tested after each
// block's sixteenth and the count after it, nothing shown. ERRORLEVEL 0 made, 1 not, 2 usage.

#include <cstdint>

namespace {

// 63 digits and the terminator: one record.
constexpr char kRecord[64] = "123456789012345678901234567890123456789012345678901234567890123";

// The size typed after the program's name, in the program segment prefix (a length byte at
// 80h, the text from 81h); 0 for anything but 1 to 32767. The pointer is laundered so that
// address 0 is not taken for a null pointer.
std::uint32_t size_typed() {
  const unsigned char* psp = nullptr;
  asm("" : "+r"(psp));
  std::uint32_t size = 0;
  for (unsigned i = 0; i < psp[0x80]; ++i) {
    const unsigned char c = psp[0x81 + i];
    if (c == ' ') {
      continue;
    }
    if (c < '0' || c > '9' || size > 3276) {
      return 0;
    }
    size = size * 10 + (c - '0');
  }
  return size <= 32767 ? size : 0;
}

}  // namespace

// Called from the start-up code alone, which link-time optimisation cannot see.
extern "C" [[gnu::used]] int dos_main() {
  std::uint32_t blocks = size_typed() * 1024;
  if (blocks == 0) {
    return 2;
  }
  std::uint16_t handle;
  bool refused;
  asm volatile("int $0x21"
               : "=a"(handle), "=@ccc"(refused)
               : "a"(0x3C00), "c"(0), "d"("FLOOR.ADF")
               : "memory");
  if (refused) {
    return 1;
  }
  // DOS keeps every register but AX; a block that fails leaves the blocks still to write.
  asm volatile(
      "1: movw $16, %%di\n\t"
      "2: movb $0x40, %%ah\n\t"
      "int $0x21\n\t"
      "decw %%di\n\t"
      "jnz 2b\n\t"
      "jc 3f\n\t"
      "cmpw %%cx, %%ax\n\t"
      "jne 3f\n\t"
      "decl %%esi\n\t"
      "jnz 1b\n"
      "3:"
      : "+S"(blocks)
      : "b"(handle), "c"(sizeof kRecord), "d"(kRecord)
      : "ax", "di", "cc", "memory");
  bool close_refused;
  asm volatile("int $0x21" : "=@ccc"(close_refused) : "a"(0x3E00), "b"(handle) : "memory");
  return blocks != 0 || close_refused ? 1 : 0;
}
