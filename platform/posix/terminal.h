#pragma once

#include "platform/text_screen.h"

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

// Whether a terminal can be driven as a screen, asked once at the start: it must be there, be
// ours (not a background run), not be dumb, have no keys waiting that its answer would get mixed
// with, and answer where its cursor is in time. Gives the cursor it answered.
bool can_drive(int tty, CursorPosition& cursor);

// Asks the terminal where its cursor is, in raw mode only for as long as the answer takes. Keys
// that come in with the answer are handed back to the terminal as typed, where it lets them.
bool query_cursor(int tty, CursorPosition& position);

// The terminal's size, or 80 x 25 where it does not say.
ScreenSize terminal_size(int tty);

}  // namespace mkdrive
