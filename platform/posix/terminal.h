#pragma once

#include <cstddef>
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

// What the terminal sent while its answer was awaited.
struct Reply {
  char bytes[64];
  std::size_t length = 0;
};

// The answer to a cursor question that did not come in time, owed by the terminal: it is still
// collected until 2 s after the question, so that it never reaches the shell, with the keys
// typed around it left for the shell as typed. Until then the terminal echoes nothing.
class LateAnswer {
 public:
  LateAnswer() = default;
  ~LateAnswer() { collect(); }
  LateAnswer(const LateAnswer&) = delete;
  LateAnswer& operator=(const LateAnswer&) = delete;

  void owe(int tty, const termios& saved, long deadline, const Reply& reply);
  // Waits for the answer as long as it is owed, takes it out and gives the terminal back its
  // mode; nothing where none is owed.
  void collect();

 private:
  int tty_ = -1;
  termios saved_{};
  long deadline_ = 0;
  Reply reply_;
};

// Asks the terminal where its cursor is, once at the start: the terminal can be driven as a
// screen only where it is there, is ours (not a background run), is not dumb, has no keys
// waiting that its answer would get mixed with, and answers within half a second. Gives the
// cursor it answered; nothing where the text must go as plain lines, and then an answer that
// may still come is owed to `late`.
std::optional<CursorPosition> ask_cursor(int tty, LateAnswer& late);

// Asks the terminal where its cursor is, in raw mode only for as long as the answer takes. Keys
// that come in with the answer are handed back to the terminal as typed, where it lets them.
// Without `late`, the terminal is known to answer and is waited for as long as a late answer
// would be; with it, an answer not there within half a second is owed to it.
bool query_cursor(int tty, CursorPosition& position, LateAnswer* late = nullptr);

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

  // Around a stop (Ctrl-Z), from its signal handler: the mode as the run found it for the
  // shell, and echo off again once the run has the terminal back.
  void give_back() const;
  void take_again() const;

 private:
  bool has_terminal() const;

  const int tty_;
  termios saved_{};
  termios quiet_{};
  bool changed_ = false;
};

// The terminal's size, or 80 x 25 where it does not say.
ScreenSize terminal_size(int tty);

}  // namespace mkdrive
