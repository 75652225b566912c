#include "platform/posix/terminal_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "app/run.h"
#include "case_name.h"
#include "fake_file_system.h"
#include "fake_text_screen.h"

namespace mkdrive {
namespace {

using testing::FakeFileSystem;
using testing::FakeTextScreen;

// What a VT100-like terminal does with the bytes that TerminalScreen sends: text, carriage
// return, line feed (without going back to column 0, as with onlcr off), backspace, and
// "ESC [ ... C / D / J / K / m". Anything else, an absolute move "ESC [ row ; col H" or a
// question such as "ESC [ 6 n" included, counts as unknown. A character in a row's last column
// leaves the cursor there until the next character, which wraps.
class TerminalModel {
 public:
  TerminalModel(ScreenSize size, CursorPosition cursor)
      : columns_(static_cast<std::size_t>(size.columns)),
        cells_(static_cast<std::size_t>(size.rows), std::string(columns_, ' ')),
        column_(static_cast<std::size_t>(cursor.column)),
        row_(static_cast<std::size_t>(cursor.row)) {}

  void feed(std::string_view bytes) {
    for (char byte : bytes) {
      take(static_cast<unsigned char>(byte));
    }
  }

  std::vector<std::string> rows() const {
    std::vector<std::string> trimmed;
    for (const std::string& row : cells_) {
      trimmed.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    }
    return trimmed;
  }
  CursorPosition cursor() const { return {static_cast<int>(column_), static_cast<int>(row_)}; }
  int unknown_bytes = 0;

 private:
  void take(unsigned char byte) {
    if (in_escape_) {
      escape_ += static_cast<char>(byte);
      if (byte >= 0x40 && byte != '[') {
        run_escape();
      }
      return;
    }
    if (byte == 0x1b) {
      in_escape_ = true;
      escape_.clear();
    } else if (byte == '\r') {
      column_ = 0;
      wrap_pending_ = false;
    } else if (byte == '\n') {
      line_feed();
    } else if (byte == '\b') {
      column_ -= column_ > 0 ? 1 : 0;
      wrap_pending_ = false;
    } else if (byte >= 0x20 && byte < 0x7f) {
      if (wrap_pending_) {
        column_ = 0;
        line_feed();
      }
      cells_[row_][column_] = static_cast<char>(byte);
      if (column_ + 1 < columns_) {
        ++column_;
      } else {
        wrap_pending_ = true;
      }
    } else {
      ++unknown_bytes;
    }
  }

  void line_feed() {
    wrap_pending_ = false;
    if (row_ + 1 < cells_.size()) {
      ++row_;
    } else {
      cells_.erase(cells_.begin());
      cells_.emplace_back(columns_, ' ');
    }
  }

  void run_escape() {
    in_escape_ = false;
    wrap_pending_ = false;
    const char final = escape_.back();
    const std::string digits = escape_.substr(1, escape_.size() - 2);
    if (digits.find_first_not_of("0123456789") != std::string::npos) {
      ++unknown_bytes;
      return;
    }
    const std::size_t count = digits.empty() ? 1 : std::stoul(digits);
    if (final == 'C') {
      column_ = std::min(column_ + count, columns_ - 1);
    } else if (final == 'D') {
      column_ -= std::min(column_, count);
    } else if (final == 'J' && digits.empty()) {
      cells_[row_].replace(column_, std::string::npos, columns_ - column_, ' ');
      for (std::size_t row = row_ + 1; row < cells_.size(); ++row) {
        cells_[row].assign(columns_, ' ');
      }
    } else if (final == 'K' && digits.empty()) {
      cells_[row_].replace(column_, std::string::npos, columns_ - column_, ' ');
    } else if (final != 'm') {
      ++unknown_bytes;
    }
  }

  std::size_t columns_;
  std::vector<std::string> cells_;
  std::size_t column_;
  std::size_t row_;
  bool wrap_pending_ = false;
  bool in_escape_ = false;
  std::string escape_;
};

// The bytes that a screen sends, fed to the model at each flush, when the terminal shows them.
class ModelOutput final : public ByteOutput {
 public:
  explicit ModelOutput(TerminalModel& model) : model_(model) {}

  void put(std::string_view bytes) override {
    pending_ += bytes;
    sent += bytes;
  }
  void flush() override {
    model_.feed(pending_);
    pending_.clear();
    const CursorPosition cursor = model_.cursor();
    frames.push_back({model_.rows()[static_cast<std::size_t>(cursor.row)], cursor});
  }

  std::string sent;
  std::vector<FakeTextScreen::Frame> frames;

 private:
  TerminalModel& model_;
  std::string pending_;
};

// A pseudo-terminal that nobody answers for, of the size given, as the run's terminal: the
// screen reads its size there, as from a user's terminal.
class SilentTerminal {
 public:
  explicit SilentTerminal(ScreenSize size) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return;
    }
    tty_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    const winsize window{static_cast<unsigned short>(size.rows),
                         static_cast<unsigned short>(size.columns), 0, 0};
    ioctl(master_, TIOCSWINSZ, &window);
  }
  ~SilentTerminal() {
    close(tty_);
    close(master_);
  }
  SilentTerminal(const SilentTerminal&) = delete;
  SilentTerminal& operator=(const SilentTerminal&) = delete;

  int tty() const { return tty_; }

 private:
  int master_ = -1;
  int tty_ = -1;
};

struct TerminalCase {
  const char* name;
  ScreenSize size;  // as the terminal says it; 0 x 0 is taken as 80 x 25
  CursorPosition start;
  // Lines printed before the run, from the top, and what is left on the cursor's row.
  int lines_before;
  std::string prompt;
  const char* tail;
};

void PrintTo(const TerminalCase& c, std::ostream* out) {
  *out << c.name;
}

// A name of 46 letters, whose report takes exactly 80 characters.
#define REPORT_OF_80 " nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn 1"

class TerminalScreenTest : public ::testing::TestWithParam<TerminalCase> {};

// On a terminal that is never asked where its cursor is, what the terminal shows at every
// flush and at the end is what the video BIOS would show from the cursor where the run began,
// on a screen of the terminal's size.
TEST_P(TerminalScreenTest, ShowsWhatTheScreenWouldShow) {
  const TerminalCase& c = GetParam();
  const ScreenSize size = c.size.columns == 0 ? ScreenSize{} : c.size;
  TerminalModel model(size, {0, 0});
  for (int line = 0; line < c.lines_before; ++line) {
    model.feed("line" + std::to_string(line) + "\r\n");
  }
  model.feed(c.prompt);
  ASSERT_EQ(model.cursor(), c.start) << "the case's start";
  FakeTextScreen screen(size, c.start);
  for (int row = 0; row <= c.start.row; ++row) {
    screen.fill_row(row, model.rows()[static_cast<std::size_t>(row)]);
  }

  ModelOutput out(model);
  FakeFileSystem terminal_files;
  SilentTerminal terminal(c.size);
  {
    TerminalScreen terminal_screen(out, terminal.tty());
    run_mkdrive(c.tail, terminal_screen, terminal_files);
  }
  FakeFileSystem screen_files;
  run_mkdrive(c.tail, screen, screen_files);

  std::vector<std::string> expected;
  for (int row = 0; row < size.rows; ++row) {
    expected.push_back(screen.row(row));
  }
  EXPECT_EQ(model.rows(), expected);
  EXPECT_EQ(model.cursor(), screen.cursor());
  EXPECT_EQ(model.unknown_bytes, 0);
  ASSERT_EQ(out.frames.size(), screen.frames.size());
  for (std::size_t i = 0; i < out.frames.size(); ++i) {
    EXPECT_EQ(out.frames[i].row, screen.frames[i].row) << "at flush " << i;
    EXPECT_EQ(out.frames[i].cursor, screen.frames[i].cursor) << "at flush " << i;
  }
  // Where the file is made, the progress line was drawn: the frames compared hold it.
  EXPECT_EQ(std::string_view(c.tail).ends_with(" 1"),
            std::any_of(out.frames.begin(), out.frames.end(), [](const auto& frame) {
              return frame.row.find("%") != std::string::npos;
            }));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TerminalScreenTest,
    ::testing::Values(
        TerminalCase{"FromTheTop", {80, 25}, {0, 0}, 0, "", " work 1"},
        TerminalCase{"BehindAPromptInTheMiddle",
                     {80, 25},
                     {40, 10},
                     10,
                     std::string(38, '>') + "$ ",
                     " work 1"},
        TerminalCase{"OnTheBottomRowAfterFortyLines", {80, 25}, {0, 24}, 40, "", " work 1"},
        TerminalCase{
            "EightyCharacterReportOnTheBottomRow", {80, 25}, {0, 24}, 40, "", REPORT_OF_80},
        TerminalCase{"Usage", {80, 25}, {12, 5}, 5, "prompt$ one ", " work"},
        TerminalCase{"FiftyRowsOf120FromRowThirty", {120, 50}, {0, 30}, 30, "", REPORT_OF_80},
        TerminalCase{"SixtyColumns", {60, 25}, {0, 3}, 3, "", REPORT_OF_80},
        TerminalCase{
            "ThreeHundredRowsFromTheBottomRow", {80, 300}, {0, 299}, 320, "", REPORT_OF_80},
        TerminalCase{"SizeReadsZero", {0, 0}, {8, 24}, 30, "prompt$ ", REPORT_OF_80}),
    testing::CaseName());

struct MoveCase {
  const char* name;
  int from;
  int to;
  const char* bytes;
};

class CursorMoveTest : public ::testing::TestWithParam<MoveCase> {};

// Each move is the shortest that the terminal takes, stays in the row, and takes the cursor
// where it was sent.
TEST_P(CursorMoveTest, SendsTheShortestMove) {
  const MoveCase& c = GetParam();
  SilentTerminal terminal({120, 40});  // room for columns past 100
  TerminalModel model({120, 40}, {0, 39});
  ModelOutput out(model);
  TerminalScreen screen(out, terminal.tty());
  screen.set_cursor({c.from, 39});
  out.sent.clear();  // the colours that every run begins with, and the move to the start
  screen.set_cursor({c.to, 39});
  screen.flush();
  EXPECT_EQ(out.sent, c.bytes);
  EXPECT_EQ(model.cursor(), (CursorPosition{c.to, 39}));
}

INSTANTIATE_TEST_SUITE_P(Moves, CursorMoveTest,
                         ::testing::Values(MoveCase{"StaysPut", 7, 7, ""},
                                           MoveCase{"BackToTheRowsStart", 50, 0, "\r"},
                                           MoveCase{"OneBack", 10, 9, "\b"},
                                           MoveCase{"OneOn", 9, 10, "\x1b[C"},
                                           MoveCase{"ElevenOn", 0, 11, "\x1b[11C"},
                                           MoveCase{"AFewBack", 50, 45, "\x1b[5D"},
                                           MoveCase{"FarBackNearTheStart", 50, 1, "\r\x1b[C"},
                                           MoveCase{"ToTheLastColumn", 0, 79, "\x1b[79C"},
                                           MoveCase{"NinetyNineOn", 0, 99, "\x1b[99C"},
                                           MoveCase{"OneHundredOn", 0, 100, "\x1b[100C"}),
                         testing::CaseName());

// After a character in the row's last column terminals differ in where their cursor is, so
// the next move counts from the row's start.
TEST(CursorMoveAfterTheLastColumnTest, GoesFromTheRowsStart) {
  SilentTerminal terminal({40, 10});
  TerminalModel model({40, 10}, {0, 9});
  ModelOutput out(model);
  TerminalScreen screen(out, terminal.tty());
  screen.set_cursor({39, 9});
  screen.write_character('x');
  out.sent.clear();
  screen.set_cursor({38, 9});
  screen.flush();
  EXPECT_EQ(out.sent, "\r\x1b[38C");
  EXPECT_EQ(model.cursor(), (CursorPosition{38, 9}));
}

// A 1 MiB run on 80 x 25 costs a slow link little: each percentage is a move along the row, the
// digits that changed and a carriage return.
TEST(TerminalScreenBytesTest, AOneMebibyteRunSendsFewBytes) {
  SilentTerminal terminal({80, 25});
  TerminalModel model({80, 25}, {0, 0});
  ModelOutput out(model);
  FakeFileSystem files;
  {
    TerminalScreen screen(out, terminal.tty());
    run_mkdrive(" work 1", screen, files);
  }
  std::printf("bytes sent for a 1 MiB run on 80 x 25: %zu\n", out.sent.size());
  EXPECT_LE(out.sent.size(), 931u);
}

}  // namespace
}  // namespace mkdrive
