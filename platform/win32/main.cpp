#include "app/run.h"
#include "platform/shared/command_tail.h"
#include "platform/shared/plain_line_screen.h"
#include "platform/win32/console_interruption.h"
#include "platform/win32/console_screen.h"
#include "platform/win32/handle_output.h"
#include "platform/win32/help.h"
#include "platform/win32/tick_clock.h"
#include "platform/win32/utf8_arguments.h"
#include "platform/win32/win32_file_system.h"

// The C runtime hands over the arguments as typed: a name such as *.x is not expanded into the
// names of files that match it.
extern "C" {
int _dowildcard = 0;
}

namespace {

// The text screen is the console, never standard output; without a console the text goes to
// standard output as plain lines.
int run_on_screen(std::string_view tail, mkdrive::Interruption& interruption) {
  const mkdrive::Console console;
  mkdrive::Win32FileSystem files;
  mkdrive::TickClock clock;
  if (console.usable()) {
    mkdrive::ConsoleScreen screen(console.handle());
    return mkdrive::run_mkdrive(tail, screen, files, interruption, clock);
  }
  mkdrive::HandleOutput out(GetStdHandle(STD_OUTPUT_HANDLE));
  mkdrive::PlainLineScreen screen(out);
  return mkdrive::run_mkdrive(tail, screen, files, interruption, clock);
}

}  // namespace

// The arguments as typed, in any script: the wide ones, in UTF-8, as the file calls take names.
int wmain(int argc, wchar_t** wide_argv) {
  mkdrive::ConsoleInterruption interruption;
  const mkdrive::Utf8Arguments arguments(argc, wide_argv);
  const mkdrive::CommandTail tail(arguments.count(), arguments.values());
  if (const auto answered = mkdrive::answer_question(tail.view())) {
    return *answered;
  }
  int exit_code = run_on_screen(tail.view(), interruption);
  if (interruption.requested()) {
    exit_code = mkdrive::ConsoleInterruption::kExitInterrupted;
  }
  // Going out of scope, the interruption lets a closing window take the process.
  return exit_code;
}
