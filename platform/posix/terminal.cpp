#include "platform/posix/terminal.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/fd_output.h"

namespace mkdrive {
namespace {

constexpr int kReportTimeoutMs = 500;

long milliseconds_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Reads the digits at text[at...]; false where there are none.
bool read_number(std::string_view text, std::size_t& at, unsigned& value) {
  const std::size_t first = at;
  value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 100000) {
    value = value * 10 + static_cast<unsigned>(text[at++] - '0');
  }
  return at > first;
}

// A cursor position report, "ESC [ row ; column R" with both counted from 1, somewhere in what
// the terminal sent; gives where it begins and ends, or false where there is none yet.
bool find_report(std::string_view text, CursorPosition& position, std::size_t& begin,
                 std::size_t& end) {
  for (std::size_t at = text.find('\x1b'); at != std::string_view::npos;
       at = text.find('\x1b', at + 1)) {
    std::size_t next = at + 1;
    unsigned row = 0;
    unsigned column = 0;
    if (next < text.size() && text[next++] == '[' && read_number(text, next, row) &&
        next < text.size() && text[next++] == ';' && read_number(text, next, column) &&
        next < text.size() && text[next] == 'R' && row >= 1 && column >= 1) {
      position.row = static_cast<std::uint8_t>(std::min(row - 1, 255u));
      position.column = static_cast<std::uint8_t>(std::min(column - 1, 255u));
      begin = at;
      end = next + 1;
      return true;
    }
  }
  return false;
}

// Puts keys back into the terminal's input, as if typed again; where the system refuses
// (TIOCSTI turned off), they are lost.
void hand_back(int tty, std::string_view keys) {
  for (char key : keys) {
    if (ioctl(tty, TIOCSTI, &key) != 0) {
      return;
    }
  }
}

// Waits for the cursor position report until it is complete or the time is up. It is read one
// byte at a time, so that nothing after its final "R" is taken from the terminal: keys typed
// after it stay in the terminal's input for the shell. Keys that came before it go back to the
// terminal's input, where the system lets them.
bool read_report(int tty, CursorPosition& position) {
  char reply[64];
  std::size_t length = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
  const long deadline = milliseconds_now() + kReportTimeoutMs;
  while (length < sizeof reply) {
    const long left = deadline - milliseconds_now();
    pollfd ready{tty, POLLIN, 0};
    const int ready_count = left > 0 ? ::poll(&ready, 1, static_cast<int>(left)) : 0;
    if (ready_count < 0 && errno == EINTR) {
      continue;
    }
    if (ready_count <= 0 || ::read(tty, reply + length, 1) != 1) {
      break;
    }
    ++length;
    if (reply[length - 1] == 'R' && find_report({reply, length}, position, begin, end)) {
      hand_back(tty, {reply, begin});
      return true;
    }
  }
  hand_back(tty, {reply, length});
  return false;
}

bool keys_waiting(int tty) {
  int count = 0;
  return ioctl(tty, FIONREAD, &count) == 0 && count > 0;
}

bool dumb_terminal() {
  const char* term = std::getenv("TERM");
  return term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
}

}  // namespace

ControllingTerminal::ControllingTerminal()
    : fd_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}

ControllingTerminal::~ControllingTerminal() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

bool query_cursor(int tty, CursorPosition& position) {
  termios saved{};
  if (tcgetattr(tty, &saved) != 0) {
    return false;
  }
  termios raw = saved;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(tty, TCSANOW, &raw) != 0) {
    return false;
  }
  // Keys typed before the question are the shell's: with them waiting, the question is not
  // asked. In raw mode a line not yet ended counts too.
  const bool answered =
      !keys_waiting(tty) && write_all(tty, "\x1b[6n") && read_report(tty, position);
  tcsetattr(tty, TCSANOW, &saved);
  return answered;
}

std::optional<CursorPosition> ask_cursor(int tty) {
  // A run in the background may not change the terminal's mode or read from it: the terminal
  // would stop it for good.
  CursorPosition cursor;
  if (tty >= 0 && tcgetpgrp(tty) == getpgrp() && !dumb_terminal() && query_cursor(tty, cursor)) {
    return cursor;
  }
  return std::nullopt;
}

EchoOff::EchoOff(int tty) : tty_(tty) {
  if (tcgetattr(tty_, &saved_) != 0) {
    return;
  }
  termios quiet = saved_;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  changed_ = tcsetattr(tty_, TCSANOW, &quiet) == 0;
}

EchoOff::~EchoOff() {
  if (changed_ && tcgetpgrp(tty_) == getpgrp()) {
    tcsetattr(tty_, TCSANOW, &saved_);
  }
}

ScreenSize terminal_size(int tty) {
  winsize window{};
  if (ioctl(tty, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0) {
    return {};
  }
  return {window.ws_col, window.ws_row};
}

}  // namespace mkdrive
