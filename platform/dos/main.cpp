#include <cstdint>
#include <span>
#include <string_view>

#include "app/run.h"
#include "platform/dos/bios_screen.h"
#include "platform/dos/dos_file_system.h"

namespace {

// The command tail lies in the program segment prefix at the start of the program's segment:
// a length byte at 80h and the text from 81h. The pointer is laundered so that address 0 is not
// taken for a null pointer.
std::string_view command_tail() {
  const unsigned char* psp = nullptr;
  asm("" : "+r"(psp));
  return {reinterpret_cast<const char*>(psp + 0x81), psp[0x80]};
}

// The only question DOS users ask: "MKDRIVE /?".
constexpr std::string_view kHelpTail(" /?", 3);
// Kept short: every byte counts in a .COM program.
constexpr std::string_view kHelp[] = {
    "MKDRIVE NAME SIZE makes NAME.ADF, a hard-drive file of SIZE MiB (1-32767).",
    "ERRORLEVEL 0 made, 1 not, 2 usage. Version " MKDRIVE_VERSION "; see MKDRIVE.TXT.",
};

}  // namespace

// Called from the start-up code alone, which link-time optimisation cannot see.
extern "C" [[gnu::used]] int dos_main() {
  mkdrive::BiosScreen screen;
  mkdrive::DosFileSystem files;
  // DOS does not stop a program that reads no keys.
  mkdrive::NoInterruption never;
  // MKDRIVE.COM has no room for the rate and the time left: its progress line keeps to the
  // percentage.
  mkdrive::NoClock no_clock;
  const std::string_view tail = command_tail();
  const std::span<const std::string_view> answer_lines =
      tail == kHelpTail ? std::span(kHelp) : std::span<const std::string_view>();
  return mkdrive::run_mkdrive(tail, screen, files, never, no_clock, answer_lines);
}
