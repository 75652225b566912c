#include "platform/posix/terminal_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vterm.h>

#include "app/run.h"
#include "case_name.h"
#include "fake_clock.h"
#include "fake_file_system.h"
#include "fake_interruption.h"
#include "fake_text_screen.h"

namespace mkdrive {
namespace {

using testing::FakeClock;
using testing::FakeFileSystem;
using testing::FakeInterruption;
using testing::FakeTextScreen;

// A terminal as libvterm models it, fed the bytes that TerminalScreen sends, with onlcr off: a
// line feed goes down a row without going back to column 0. Its rows are read back in UTF-8,
// without trailing blanks.
class TerminalModel {
 public:
  // Blank, with the cursor at the top left.
  explicit TerminalModel(ScreenSize size)
      : size_(size), terminal_(vterm_new(size.rows, size.columns)) {
    vterm_set_utf8(terminal_, 1);
    screen_ = vterm_obtain_screen(terminal_);
    vterm_screen_reset(screen_, 1);
  }
  ~TerminalModel() { vterm_free(terminal_); }
  TerminalModel(const TerminalModel&) = delete;
  TerminalModel& operator=(const TerminalModel&) = delete;

  void feed(std::string_view bytes) { vterm_input_write(terminal_, bytes.data(), bytes.size()); }

  std::vector<std::string> rows() const {
    std::vector<std::string> rows;
    for (int row = 0; row < size_.rows; ++row) {
      std::string text;
      for (int column = 0; column < size_.columns; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        append_utf8(text, cell.chars[0] == 0 ? U' ' : cell.chars[0]);
      }
      rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    return rows;
  }

  CursorPosition cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
    return {position.col, position.row};
  }

 private:
  static void append_utf8(std::string& text, std::uint32_t c) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | (c >> 12));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  ScreenSize size_;
  VTerm* terminal_;
  VTermScreen* screen_;
};

// What the screen sent besides text, carriage returns, line feeds and what holds wherever the
// cursor is ("ESC [ n C", "ESC [ J", "ESC [ 0 m"): an absolute move or a question to the
// terminal would show here.
std::vector<std::string> unexpected_sequences(std::string_view sent) {
  static const std::regex kAllowed("\x1b\\[([0-9]*C|J|0m)");
  std::vector<std::string> unexpected;
  for (std::size_t at = 0; at < sent.size(); ++at) {
    const auto byte = static_cast<unsigned char>(sent[at]);
    if (byte == 0x1b) {
      const std::size_t end = sent.find_first_not_of("[0123456789;?", at + 1);
      const std::string sequence(
          sent.substr(at, end == std::string_view::npos ? end : end - at + 1));
      if (!std::regex_match(sequence, kAllowed)) {
        unexpected.push_back(sequence);
      }
      at += sequence.size() - 1;
    } else if (byte < 0x20 && byte != '\r' && byte != '\n') {
      unexpected.push_back(std::string(1, static_cast<char>(byte)));
    }
  }
  return unexpected;
}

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

// A pseudo-terminal of the size given, as the run's terminal: the screen reads its size there,
// as from a user's terminal. What is sent to it goes to the model instead.
class PseudoTerminal {
 public:
  explicit PseudoTerminal(ScreenSize size) {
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
  ~PseudoTerminal() {
    close(tty_);
    close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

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
// on a screen of the terminal's size; and nothing is sent that holds only at a known row.
TEST_P(TerminalScreenTest, ShowsWhatTheScreenWouldShow) {
  const TerminalCase& c = GetParam();
  const ScreenSize size = c.size.columns == 0 ? ScreenSize{} : c.size;
  TerminalModel model(size);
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
  FakeInterruption never;
  FakeClock still;
  PseudoTerminal terminal(c.size);
  {
    TerminalScreen terminal_screen(out, terminal.tty());
    run_mkdrive(c.tail, terminal_screen, terminal_files, never, still);
  }
  FakeFileSystem screen_files;
  run_mkdrive(c.tail, screen, screen_files, never, still);

  std::vector<std::string> expected;
  for (int row = 0; row < size.rows; ++row) {
    expected.push_back(screen.row(row));
  }
  EXPECT_EQ(model.rows(), expected);
  EXPECT_EQ(model.cursor(), screen.cursor());
  EXPECT_EQ(unexpected_sequences(out.sent), std::vector<std::string>{});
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

// A move on along the row, from the column where `from` letters left the cursor to `to`, where a
// letter is written: every count of cells is one move, whatever its digits.
struct Move {
  const char* name;
  int columns;
  int from;
  int to;
};

void PrintTo(const Move& move, std::ostream* out) {
  *out << move.name;
}

class TerminalMoveTest : public ::testing::TestWithParam<Move> {};

TEST_P(TerminalMoveTest, LandsOnTheColumn) {
  const Move& move = GetParam();
  PseudoTerminal terminal({move.columns, 5});
  TerminalModel model({move.columns, 5});
  ModelOutput out(model);
  {
    TerminalScreen screen(out, terminal.tty());
    for (int column = 0; column < move.from; ++column) {
      screen.write_character('a');
    }
    screen.set_cursor({move.to, 4});
    screen.write_character('b');
    screen.flush();
  }
  // After a letter in the last column the terminal's column is not known: the move goes from the
  // row's start, and the letter takes the place of an "a".
  std::string row(static_cast<std::size_t>(move.from), 'a');
  row.resize(std::max(row.size(), static_cast<std::size_t>(move.to)), ' ');
  row.replace(static_cast<std::size_t>(move.to), 1, "b");
  EXPECT_EQ(model.rows()[0], row);
  EXPECT_EQ(model.cursor(), (CursorPosition{move.to + 1, 0}));
}

INSTANTIATE_TEST_SUITE_P(Moves, TerminalMoveTest,
                         ::testing::Values(Move{"OneCell", 80, 3, 4}, Move{"TenCells", 80, 3, 13},
                                           Move{"TenFromTheRowsStart", 80, 0, 10},
                                           Move{"AHundredCells", 200, 5, 105},
                                           Move{"AfterTheLastColumn", 80, 80, 10}),
                         testing::CaseName());

// A 1 MiB run on 80 x 25 costs a slow link little: each percentage is a move along the row, the
// digits that changed and a carriage return.
TEST(TerminalScreenBytesTest, AOneMebibyteRunSendsFewBytes) {
  PseudoTerminal terminal({80, 25});
  TerminalModel model({80, 25});
  ModelOutput out(model);
  FakeFileSystem files;
  FakeInterruption never;
  FakeClock still;
  {
    TerminalScreen screen(out, terminal.tty());
    run_mkdrive(" work 1", screen, files, never, still);
  }
  std::printf("bytes sent for a 1 MiB run on 80 x 25: %zu\n", out.sent.size());
  EXPECT_LE(out.sent.size(), 931u);
}

}  // namespace
}  // namespace mkdrive
