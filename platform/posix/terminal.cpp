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

// How long an answer is waited for before the run goes on without it, and how long after the
// question a late one is still collected so that it never reaches the shell.
constexpr int kReportTimeoutMs = 500;
constexpr int kLateReportMs = 2000;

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
// the terminal sent; gives where it begins, or false where there is none yet.
bool find_report(std::string_view text, CursorPosition& position, std::size_t& begin) {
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

// Waits until the deadline for a cursor position report after what `reply` already holds,
// reading one byte at a time so that nothing after its final "R" is taken from the terminal.
// Once found, the report is taken out of the reply, which keeps the keys that came before it;
// where there are such keys, the keys already waiting behind the report are read too, so that
// all go back in the order typed.
bool wait_for_report(int tty, long deadline, Reply& reply, CursorPosition& position) {
  while (reply.length < sizeof reply.bytes) {
    const long left = std::max(deadline - milliseconds_now(), 0L);
    pollfd ready{tty, POLLIN, 0};
    const int ready_count = ::poll(&ready, 1, static_cast<int>(left));
    if (ready_count < 0 && errno == EINTR) {
      continue;
    }
    if (ready_count <= 0 || ::read(tty, reply.bytes + reply.length, 1) != 1) {
      return false;
    }
    ++reply.length;
    std::size_t begin = 0;
    if (reply.bytes[reply.length - 1] == 'R' &&
        find_report({reply.bytes, reply.length}, position, begin)) {
      reply.length = begin;
      if (begin > 0) {
        const ssize_t more = ::read(tty, reply.bytes + begin, sizeof reply.bytes - begin);
        reply.length += more > 0 ? static_cast<std::size_t>(more) : 0;
      }
      return true;
    }
  }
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

bool query_cursor(int tty, CursorPosition& position, LateAnswer* late) {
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
  if (keys_waiting(tty) || !write_all(tty, "\x1b[6n")) {
    tcsetattr(tty, TCSANOW, &saved);
    return false;
  }
  const long asked_at = milliseconds_now();
  // A terminal that answered at the start is known to answer: after that, it is given as long
  // as a late answer is collected.
  const int timeout = late != nullptr ? kReportTimeoutMs : kLateReportMs;
  Reply reply;
  const bool answered = wait_for_report(tty, asked_at + timeout, reply, position);
  if (answered || late == nullptr) {
    hand_back(tty, {reply.bytes, reply.length});
    tcsetattr(tty, TCSANOW, &saved);
    return answered;
  }
  // The answer is owed: until it is collected, the terminal neither echoes it nor hands it to
  // the shell, while the run's own text goes out as ever.
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON);
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  tcsetattr(tty, TCSANOW, &quiet);
  late->owe(tty, saved, asked_at + kLateReportMs, reply);
  return false;
}

void LateAnswer::owe(int tty, const termios& saved, long deadline, const Reply& reply) {
  tty_ = tty;
  saved_ = saved;
  deadline_ = deadline;
  reply_ = reply;
}

void LateAnswer::collect() {
  if (tty_ < 0) {
    return;
  }
  // In the background the shell has the terminal: reading it would stop the run.
  if (tcgetpgrp(tty_) == getpgrp()) {
    CursorPosition ignored;
    wait_for_report(tty_, deadline_, reply_, ignored);
    hand_back(tty_, {reply_.bytes, reply_.length});
    tcsetattr(tty_, TCSANOW, &saved_);
  }
  tty_ = -1;
}

std::optional<CursorPosition> ask_cursor(int tty, LateAnswer& late) {
  // A run in the background may not change the terminal's mode or read from it: the terminal
  // would stop it for good.
  CursorPosition cursor;
  if (tty >= 0 && tcgetpgrp(tty) == getpgrp() && !dumb_terminal() &&
      query_cursor(tty, cursor, &late)) {
    return cursor;
  }
  return std::nullopt;
}

EchoOff::EchoOff(int tty) : tty_(tty) {
  if (tcgetattr(tty_, &saved_) != 0) {
    return;
  }
  quiet_ = saved_;
  quiet_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  changed_ = tcsetattr(tty_, TCSANOW, &quiet_) == 0;
}

bool EchoOff::has_terminal() const {
  return changed_ && tcgetpgrp(tty_) == getpgrp();
}

void EchoOff::give_back() const {
  if (has_terminal()) {
    tcsetattr(tty_, TCSANOW, &saved_);
  }
}

void EchoOff::take_again() const {
  if (has_terminal()) {
    tcsetattr(tty_, TCSANOW, &quiet_);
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
