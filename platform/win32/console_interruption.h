#pragma once

#include <windows.h>

#include "interfaces/interruption.h"

namespace mkdrive {

// Ctrl-C, Ctrl-Break and the closing of the console window, caught for as long as this lives
// so that the run can take back its half-made file. When it goes, the run has cleaned up.
class ConsoleInterruption final : public Interruption {
 public:
  // The exit code of an interrupted run: what a POSIX shell shows after Ctrl-C, and one that a
  // batch file's `if errorlevel 1` catches (the system's own code for Ctrl-C is negative).
  static constexpr int kExitInterrupted = 130;

  ConsoleInterruption();
  ~ConsoleInterruption();
  ConsoleInterruption(const ConsoleInterruption&) = delete;
  ConsoleInterruption& operator=(const ConsoleInterruption&) = delete;

  bool requested() override;
  const char* describe() override;

  // Says that the run has cleaned up: a window being closed may now take the process. The
  // destructor says it too.
  void finished();

  // The handler that Windows calls on a thread of its own for each event; open to a test that
  // delivers an event no console under test can send (the closing of its window).
  static BOOL WINAPI handle_event(DWORD event);
};

}  // namespace mkdrive
