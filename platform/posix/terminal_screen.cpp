#include "platform/posix/terminal_screen.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "app/text_field.h"

namespace mkdrive {
namespace {

constexpr int kReportTimeoutMs = 500;

int open_terminal() {
  return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

long milliseconds_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Finds "ESC [ row ; column R" at the end of what the terminal sent; both count from 1.
bool parse_report(const char* reply, CursorPosition& position) {
  const char* report = std::strrchr(reply, '\x1b');
  unsigned row = 0;
  unsigned column = 0;
  char end = 0;
  if (report == nullptr || std::sscanf(report, "\x1b[%u;%u%c", &row, &column, &end) != 3 ||
      end != 'R' || row < 1 || column < 1) {
    return false;
  }
  position.row = static_cast<std::uint8_t>(std::min(row - 1, 255u));
  position.column = static_cast<std::uint8_t>(std::min(column - 1, 255u));
  return true;
}

// Waits for the cursor position report until it is complete or the time is up.
bool read_report(int fd, CursorPosition& position) {
  char reply[32] = {};
  std::size_t length = 0;
  const long deadline = milliseconds_now() + kReportTimeoutMs;
  while (length < sizeof reply - 1) {
    const long left = deadline - milliseconds_now();
    pollfd ready{fd, POLLIN, 0};
    const int ready_count = left > 0 ? ::poll(&ready, 1, static_cast<int>(left)) : 0;
    if (ready_count < 0 && errno == EINTR) {
      continue;
    }
    if (ready_count <= 0) {
      return false;
    }
    const ssize_t n = ::read(fd, reply + length, sizeof reply - 1 - length);
    if (n <= 0) {
      return false;
    }
    length += static_cast<std::size_t>(n);
    if (reply[length - 1] == 'R') {
      return parse_report(reply, position);
    }
  }
  return false;
}

// Asks the terminal where its cursor is, in raw mode only for as long as the answer takes.
bool query_cursor(int fd, CursorPosition& position) {
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) {
    return false;
  }
  termios raw = saved;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    return false;
  }
  const bool answered = write_all(fd, "\x1b[6n") && read_report(fd, position);
  tcsetattr(fd, TCSANOW, &saved);
  return answered;
}

ScreenSize terminal_size(int fd) {
  winsize window{};
  if (ioctl(fd, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0) {
    return {};
  }
  return {window.ws_col, window.ws_row};
}

}  // namespace

TerminalScreen::TerminalScreen()
    : tty_(open_terminal()), out_(tty_ >= 0 ? tty_ : STDOUT_FILENO), plain_(out_) {}

TerminalScreen::~TerminalScreen() {
  out_.flush();
  if (tty_ >= 0) {
    ::close(tty_);
  }
}

ScreenSize TerminalScreen::size() {
  return placed_ ? size_ : plain_.size();
}

CursorPosition TerminalScreen::read_cursor() {
  CursorPosition position;
  // A run in the background may not change the terminal's mode or read from it: the terminal
  // would stop it for good. It is given plain lines instead.
  if (tty_ < 0 || tcgetpgrp(tty_) != getpgrp() || !query_cursor(tty_, position)) {
    return plain_.read_cursor();
  }
  placed_ = true;
  size_ = terminal_size(tty_);
  out_.put("\x1b[0m");  // attribute 7: the terminal's default colours
  return position;
}

void TerminalScreen::set_cursor(CursorPosition position) {
  if (!placed_) {
    plain_.set_cursor(position);
    return;
  }
  // "ESC [ row ; column H", both counted from 1; not through a formatted print, which costs
  // many times more, and the progress line moves the cursor for every cell that it draws.
  TextField sequence(std::string_view("\x1b["));
  sequence.append_decimal(position.row + 1u);
  sequence.append(";");
  sequence.append_decimal(position.column + 1u);
  sequence.append("H");
  out_.put(sequence.view());
}

void TerminalScreen::write_character(std::uint8_t character) {
  if (!placed_) {
    plain_.write_character(character);
    return;
  }
  put_glyph(out_, character);
}

void TerminalScreen::teletype(std::uint8_t control) {
  if (!placed_) {
    plain_.teletype(control);
    return;
  }
  out_.put(control == kLineFeed ? "\n" : "\r");
}

}  // namespace mkdrive
