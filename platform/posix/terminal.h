#pragma once

#include <optional>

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

// The terminal's size, or 80 x 25 where it does not say.
ScreenSize terminal_size(int tty);

}  // namespace mkdrive
