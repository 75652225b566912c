#include <csignal>

#include "app/run.h"
#include "platform/command_tail.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/terminal_screen.h"

int main(int argc, char** argv) {
  // A write past the file-size limit must fail like any other write, so that the partly
  // written file is deleted, instead of killing the tool.
  std::signal(SIGXFSZ, SIG_IGN);
  const mkdrive::CommandTail tail(argc, argv);
  mkdrive::TerminalScreen screen;
  mkdrive::PosixFileSystem files;
  return mkdrive::run_mkdrive(tail.view(), screen, files);
}
