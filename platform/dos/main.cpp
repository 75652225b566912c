#include <cstdint>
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

}  // namespace

// Called from the start-up code alone, which link-time optimisation cannot see.
extern "C" [[gnu::used]] int main() {
  mkdrive::BiosScreen screen;
  mkdrive::DosFileSystem files;
  return mkdrive::run_mkdrive(command_tail(), screen, files);
}
