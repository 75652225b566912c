#pragma once

#include <termios.h>

#include "interfaces/text_screen.h"

namespace mkdrive {

// The controlling terminal, open for as long as this lives; fd() is -1 where there is none.
class ControllingTerminal {
 public:
  ControllingTerminal();
  ~ControllingTerminal();
  ControllingTerminal(const ControllingTerminal&) = delete;
  ControllingTerminal& operator=(const ControllingTerminal&) = delete;

  int fd() const { return fd_; }

 private:
  const int fd_;
};

// Whether the run has the terminal: it is the run's foreground, not a background job's.
bool in_foreground(int tty);

// Whether the terminal can be driven as the screen: it is there, the run is in its foreground,
// and TERM names a terminal that takes escape sequences (set, and not "dumb"). Nothing is asked
// of the terminal itself.
bool can_drive(int tty);

// The terminal's echo off for as long as this lives, so that keys typed while the tool draws
// neither show among its text nor move the terminal's cursor; they wait in the terminal's
// input, as typed, for the shell. The mode is given back only where the run still has the
// terminal: in the background the shell has it, in a mode of its own.
class EchoOff {
 public:
  explicit EchoOff(int tty);
  ~EchoOff() { give_back(); }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

  // Around a stop (Ctrl-Z): the mode as the run found it for the shell, and echo off again once
  // the run has the terminal back.
  void give_back() const;
  void take_again() const;

 private:
  bool has_terminal() const;

  const int tty_;
  termios saved_{};
  termios quiet_{};
  bool changed_ = false;
};

// The terminal's size, or 80 x 25 where it does not say or says 0 (a serial line, or a
// pseudo-terminal that nobody gave a size).
ScreenSize terminal_size(int tty);

}  // namespace mkdrive
