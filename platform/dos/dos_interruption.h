#pragma once

#include "interfaces/interruption.h"

namespace mkdrive {

// Ctrl-C and Ctrl-Break, caught for the rest of the program's run so that DOS never ends it
// with its file half-made. Ctrl-C reaches the program's own handler of interrupt 23h, which
// DOS calls where it sees the key (at any of its calls while BREAK is ON, else only at reading
// the console, which the program never does) and puts back when the program ends; Ctrl-Break
// is also read from the BIOS's flag for it, whatever BREAK says, and taken off it. No key is
// read.
class DosInterruption final : public Interruption {
 public:
  // What a POSIX shell shows after Ctrl-C, and one that a batch file's `if errorlevel 1` catches.
  static constexpr int kExitInterrupted = 130;

  DosInterruption();
  bool requested() override;
  const char* describe() override { return kInterrupt; }
};

}  // namespace mkdrive
