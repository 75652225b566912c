#include <csignal>

#include <unistd.h>

#include "app/run.h"
#include "platform/posix/fd_output.h"
#include "platform/posix/help.h"
#include "platform/posix/monotonic_clock.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/signal_interruption.h"
#include "platform/posix/terminal.h"
#include "platform/posix/terminal_screen.h"
#include "platform/shared/command_tail.h"
#include "platform/shared/plain_line_screen.h"

namespace {

// What the fill asks every 64 KiB: first the terminal screen stops there where Ctrl-Z asked it
// to, then whether a signal ends the run.
class FillWatch final : public mkdrive::Interruption {
 public:
  FillWatch(mkdrive::TerminalScreen& screen, mkdrive::Interruption& signals)
      : screen_(screen), signals_(signals) {}

  bool requested() override {
    screen_.stop_if_asked();
    return signals_.requested();
  }
  const char* describe() override { return signals_.describe(); }

 private:
  mkdrive::TerminalScreen& screen_;
  mkdrive::Interruption& signals_;
};

// The text screen is the controlling terminal, never standard output. Where the terminal
// cannot be driven, the text goes out as plain lines: to the terminal, or to standard output
// where there is none.
int run_on_screen(std::string_view tail, mkdrive::Interruption& interruption) {
  const mkdrive::ControllingTerminal terminal;
  mkdrive::FdOutput out(terminal.fd() >= 0 ? terminal.fd() : STDOUT_FILENO);
  mkdrive::PosixFileSystem files;
  mkdrive::MonotonicClock clock;
  if (mkdrive::can_drive(terminal.fd())) {
    mkdrive::TerminalScreen screen(out, terminal.fd());
    FillWatch watch(screen, interruption);
    return mkdrive::run_mkdrive(tail, screen, files, watch, clock);
  }
  mkdrive::PlainLineScreen screen(out);
  return mkdrive::run_mkdrive(tail, screen, files, interruption, clock);
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit must fail like any other write, so that the partly
  // written file is deleted, instead of killing the tool.
  std::signal(SIGXFSZ, SIG_IGN);
  mkdrive::SignalInterruption interruption;
  const mkdrive::CommandTail tail(argc, argv);
  if (const auto answered = mkdrive::answer_question(tail.view())) {
    return *answered;
  }
  // The terminal is given back as it was found before the process ends.
  const int exit_code = run_on_screen(tail.view(), interruption);
  interruption.end_as_interrupted();
  return exit_code;
}
