// TICKS.COM: adds the BIOS's tick count (0040:006Ch, about 18.2 a second) to TIMES.TXT, in
// decimal, one line, making the file where there is none: the DOS benchmark's clock, read
// around each program that it times. It writes the file itself: output redirected by the
// shell now and then traps the DOSBox-X of npm.

#include <cstdint>

#include "platform/dos/bios_tick_clock.h"

namespace {

struct DosAnswer {
  std::uint16_t ax;
  bool failed;
};

DosAnswer dos(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, const void* dx) {
  bool carry;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(carry) : "b"(bx), "c"(cx), "d"(dx) : "memory");
  return {ax, carry};
}

}  // namespace

// Called from the start-up code alone, which link-time optimisation cannot see.
extern "C" [[gnu::used]] int dos_main() {
  mkdrive::BiosTickClock clock;
  // The clock counts 55 ms a tick, and a day of ticks times 55 fits its 32 bits.
  std::uint32_t ticks = clock.milliseconds() / 55;
  char line[12];
  unsigned first = sizeof line - 2;
  line[first] = '\r';
  line[first + 1] = '\n';
  do {
    line[--first] = static_cast<char>('0' + ticks % 10);
    ticks /= 10;
  } while (ticks != 0);
  constexpr char kName[] = "TIMES.TXT";
  DosAnswer file = dos(0x3D01, 0, 0, kName);  // open for writing
  if (file.failed) {
    file = dos(0x3C00, 0, 0, kName);
  }
  if (file.failed) {
    return 1;
  }
  const auto count = static_cast<std::uint16_t>(sizeof line - first);
  const bool written = !dos(0x4202, file.ax, 0, nullptr).failed &&  // to its end
                       dos(0x4000, file.ax, count, line + first).ax == count;
  return !dos(0x3E00, file.ax, 0, nullptr).failed && written ? 0 : 1;
}
