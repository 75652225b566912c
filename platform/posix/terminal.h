#pragma once

#include <optional>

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

// Asks the terminal where its cursor is, once at the start: the terminal can be driven as a
// screen only where it is there, is ours (not a background run), is not dumb, has no keys
// waiting that its answer would get mixed with, and answers in time. Gives the cursor it
// answered; nothing where the text must go as plain lines.
std::optional<CursorPosition> ask_cursor(int tty);

// Asks the terminal where its cursor is, in raw mode only for as long as the answer takes. Keys
// that come in with the answer are handed back to the terminal as typed, where it lets them.
bool query_cursor(int tty, CursorPosition& position);

// The terminal's echo off for as long as this lives, so that keys typed while the tool draws
// neither show among its text nor move the terminal's cursor; they wait in the terminal's
// input, as typed, for the shell. The mode is given back only where the run still has the
// terminal: in the background the shell has it, in a mode of its own.
class EchoOff {
 public:
  explicit EchoOff(int tty);
  ~EchoOff();
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  const int tty_;
  termios saved_{};
  bool changed_ = false;
};

// The terminal's size, or 80 x 25 where it does not say.
ScreenSize terminal_size(int tty);

}  // namespace mkdrive
