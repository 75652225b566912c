#include <csignal>

#include "app/run.h"
#include "platform/command_tail.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/signal_interruption.h"
#include "platform/posix/terminal_screen.h"

int main(int argc, char** argv) {
  // A write past the file-size limit must fail like any other write, so that the partly
  // written file is deleted, instead of killing the tool.
  std::signal(SIGXFSZ, SIG_IGN);
  mkdrive::SignalInterruption interruption;
  const mkdrive::CommandTail tail(argc, argv);
  int exit_code = 0;
  {
    // The screen gives the terminal back as it found it before the process ends.
    mkdrive::TerminalScreen screen;
    mkdrive::PosixFileSystem files;
    exit_code = mkdrive::run_mkdrive(tail.view(), screen, files, interruption);
  }
  interruption.end_as_interrupted();
  return exit_code;
}
