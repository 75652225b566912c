#include "app/run.h"
#include "platform/command_tail.h"
#include "platform/win32/console_interruption.h"
#include "platform/win32/console_screen.h"
#include "platform/win32/win32_file_system.h"

// The C runtime hands over the arguments as typed: a name such as *.x is not expanded into the
// names of files that match it.
extern "C" {
int _dowildcard = 0;
}

int main(int argc, char** argv) {
  mkdrive::ConsoleInterruption interruption;
  const mkdrive::CommandTail tail(argc, argv);
  int exit_code = 0;
  {
    mkdrive::ConsoleScreen screen;
    mkdrive::Win32FileSystem files;
    exit_code = mkdrive::run_mkdrive(tail.view(), screen, files, interruption);
  }
  if (interruption.requested()) {
    exit_code = mkdrive::ConsoleInterruption::kExitInterrupted;
  }
  interruption.finished();
  return exit_code;
}
