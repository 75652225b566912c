#pragma once

namespace mkdrive {

// The user's way of stopping a run (a signal, a console event), as the system reports it. The
// system sets it at any moment; the run asks for it between outer passes of the fill.
class Interruption {
 public:
  virtual bool requested() = 0;
  // Words for what stopped the run, zero-terminated, only once requested, the same on every
  // system: "Interrupt" (Ctrl-C, Ctrl-Break), "Hangup" (the terminal or console window closed)
  // or "Terminated" (asked to end by the system or another program).
  virtual const char* describe() = 0;

 protected:
  ~Interruption() = default;
};

// For a system where nothing can stop a run (DOS does not stop a program that reads no keys).
class NoInterruption final : public Interruption {
 public:
  bool requested() override { return false; }
  const char* describe() override { return ""; }
};

}  // namespace mkdrive
