#include "platform/posix/terminal_screen.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <signal.h>
#include <unistd.h>

#include "platform/posix/fd_output.h"
#include "platform/posix/signal_handler.h"
#include "platform/shared/decimal.h"
#include "platform/shared/plain_line_screen.h"

namespace mkdrive {
namespace {

volatile std::sig_atomic_t window_resized = 0;

void note_resize(int) {
  window_resized = 1;
}

// The one screen driven at a time, which a stop must leave as the shell expects it.
TerminalScreen* stopping_screen = nullptr;

void stop_in_place(int) {
  const int saved_errno = errno;
  stopping_screen->before_stop();
  // Stopped as the signal itself would stop the run, once it is let through: here, until the
  // run is continued.
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
  sigset_t stop{};
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  install_handler(SIGTSTP, stop_in_place);
  stopping_screen->after_stop();
  errno = saved_errno;
}

}  // namespace

TerminalScreen::TerminalScreen(ByteOutput& out, int tty, CursorPosition cursor)
    : out_(out), tty_(tty), size_(terminal_size(tty)), at_(cursor) {
  install_handler(SIGWINCH, note_resize);
  stopping_screen = this;
  install_handler(SIGTSTP, stop_in_place);
  out_.put("\x1b[0m");  // attribute 7: the terminal's default colours
}

TerminalScreen::~TerminalScreen() {
  std::signal(SIGTSTP, SIG_DFL);
  std::signal(SIGWINCH, SIG_DFL);
}

void TerminalScreen::before_stop() {
  // The terminal's cursor rests where any passing text begins, and nothing but that text lies
  // after it. In the background the row is the shell's.
  if (placing_ && tcgetpgrp(tty_) == getpgrp()) {
    write_all(tty_, "\x1b[J");
  }
  echo_.give_back();
}

void TerminalScreen::after_stop() {
  echo_.take_again();
  window_resized = 1;
}

bool TerminalScreen::take_resize() {
  if (window_resized == 0) {
    return false;
  }
  window_resized = 0;
  flush();
  size_ = terminal_size(tty_);
  if (!placing_) {
    return true;
  }
  // A run sent to the background may not ask: changing the terminal's mode would stop it.
  // Where the terminal does not say (keys waiting, no answer), where its cursor is is not known.
  const bool ours = tcgetpgrp(tty_) == getpgrp();
  if (!ours || !query_cursor(tty_, at_)) {
    give_up_placing(ours);
  }
  known_ = false;
  return true;
}

void TerminalScreen::give_up_placing(bool clear_row) {
  // From column 0 a line feed alone goes to a new line, with onlcr or without.
  out_.put(clear_row ? "\r\x1b[K\n" : "\r\n");
  placing_ = 0;
  flush();
}

void TerminalScreen::clear_below(CursorPosition from) {
  if (!placing_) {
    return;
  }
  set_cursor(from);
  out_.put("\x1b[J");
}

void TerminalScreen::set_cursor(CursorPosition position) {
  if (!placing_) {
    plain_.set_cursor(position);
    return;
  }
  if (known_ && position == at_) {
    return;
  }
  if (known_ && position.row == at_.row) {
    move_within_row(position.column);
  } else {
    // "ESC [ row ; column H", both counted from 1.
    out_.put("\x1b[");
    out_.put(Decimal(position.row + 1u).view());
    out_.put(";");
    out_.put(Decimal(position.column + 1u).view());
    out_.put("H");
  }
  at_ = position;
  known_ = true;
}

void TerminalScreen::move_within_row(std::uint8_t column) {
  const auto move_length = [](unsigned count) {
    return 3 + (count > 1 ? Decimal(count).view().size() : 0);
  };
  if (column == 0) {
    out_.put("\r");
  } else if (column + 1 == at_.column) {
    out_.put("\b");
  } else if (column > at_.column) {
    put_move(column - at_.column, 'C');
  } else if (move_length(at_.column - column) <= 1 + move_length(column)) {
    put_move(at_.column - column, 'D');
  } else {
    out_.put("\r");
    put_move(column, 'C');
  }
}

void TerminalScreen::put_move(unsigned count, char final) {
  out_.put("\x1b[");
  if (count > 1) {
    out_.put(Decimal(count).view());
  }
  out_.put({&final, 1});
}

void TerminalScreen::write_character(std::uint8_t character) {
  if (!placing_) {
    plain_.write_character(character);
    return;
  }
  put_glyph(out_, character);
  if (at_.column + 1 < size_.columns) {
    ++at_.column;
  } else {
    known_ = false;
  }
}

void TerminalScreen::teletype(std::uint8_t control) {
  if (!placing_) {
    plain_.teletype(control);
    return;
  }
  if (control == kLineFeed) {
    out_.put("\n");
    // With onlcr the terminal also goes back to column 0; from column 0 both ways agree.
    known_ = known_ && at_.column == 0;
    if (at_.row + 1 < size_.rows) {
      ++at_.row;
    }
  } else {
    out_.put("\r");
    at_.column = 0;
  }
}

}  // namespace mkdrive
