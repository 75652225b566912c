#pragma once

namespace mkdrive {

// The user's way of stopping a run (a signal, a console event), as the system reports it. The
// system sets it at any moment; the run asks for it every 64 KiB of the fill.
class Interruption {
 public:
  virtual bool requested() = 0;
  // Words for what stopped the run, zero-terminated, only once requested: one of the three
  // below, the same on every system.
  virtual const char* describe() = 0;

  // Ctrl-C or Ctrl-Break; the terminal or the console window closed; asked to end by the system
  // or another program.
  static constexpr char kInterrupt[] = "Interrupt";
  static constexpr char kHangup[] = "Hangup";
  static constexpr char kTerminated[] = "Terminated";

 protected:
  ~Interruption() = default;
};

}  // namespace mkdrive
