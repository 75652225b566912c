#include "platform/posix/terminal_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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
// "ESC [ ... H / C / D / J / m". A character in a row's last column leaves the cursor there until
// the next character, which wraps.
class TerminalModel {
 public:
  TerminalModel(ScreenSize size, CursorPosition cursor)
      : columns_(size.columns),
        cells_(size.rows, std::string(size.columns, ' ')),
        column_(cursor.column),
        row_(cursor.row) {}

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
  CursorPosition cursor() const {
    return {static_cast<std::uint8_t>(column_), static_cast<std::uint8_t>(row_)};
  }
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
    std::vector<std::size_t> numbers{0};
    for (char c : escape_.substr(1, escape_.size() - 2)) {
      if (c == ';') {
        numbers.push_back(0);
      } else {
        numbers.back() = numbers.back() * 10 + static_cast<std::size_t>(c - '0');
      }
    }
    const std::size_t count = numbers[0] == 0 ? 1 : numbers[0];
    if (final == 'H') {
      row_ = numbers[0] - 1;
      column_ = numbers.size() > 1 ? numbers[1] - 1 : 0;
    } else if (final == 'C') {
      column_ = std::min(column_ + count, columns_ - 1);
    } else if (final == 'D') {
      column_ -= std::min(column_, count);
    } else if (final == 'J') {
      cells_[row_].replace(column_, std::string::npos, columns_ - column_, ' ');
      for (std::size_t row = row_ + 1; row < cells_.size(); ++row) {
        cells_[row].assign(columns_, ' ');
      }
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
    sent += bytes.size();
  }
  void flush() override {
    model_.feed(pending_);
    pending_.clear();
    frames.push_back({model_.rows()[model_.cursor().row], model_.cursor()});
  }

  std::size_t sent = 0;
  std::vector<FakeTextScreen::Frame> frames;

 private:
  TerminalModel& model_;
  std::string pending_;
};

struct TerminalCase {
  const char* name;
  const char* tail;
  CursorPosition start;
};

class TerminalScreenTest : public ::testing::TestWithParam<TerminalCase> {};

// What the terminal shows, at every flush and at the end, is what the video BIOS would show.
TEST_P(TerminalScreenTest, ShowsWhatTheScreenWouldShow) {
  const TerminalCase& c = GetParam();
  constexpr ScreenSize kSize{80, 25};  // what a terminal without a size (no tty) is taken as
  TerminalModel model(kSize, c.start);
  ModelOutput out(model);
  FakeFileSystem terminal_files;
  {
    TerminalScreen terminal(out, -1, c.start);
    run_mkdrive(c.tail, terminal, terminal_files);
  }
  FakeTextScreen screen(kSize, c.start);
  FakeFileSystem screen_files;
  run_mkdrive(c.tail, screen, screen_files);

  std::vector<std::string> expected;
  for (std::size_t row = 0; row < kSize.rows; ++row) {
    expected.push_back(screen.row(static_cast<int>(row)));
  }
  EXPECT_EQ(model.rows(), expected);
  EXPECT_EQ(model.cursor(), screen.cursor());
  EXPECT_EQ(model.unknown_bytes, 0);
  ASSERT_EQ(out.frames.size(), screen.frames.size());
  for (std::size_t i = 0; i < out.frames.size(); ++i) {
    EXPECT_EQ(out.frames[i].row, screen.frames[i].row) << "at flush " << i;
    EXPECT_EQ(out.frames[i].cursor, screen.frames[i].cursor) << "at flush " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TerminalScreenTest,
    ::testing::Values(
        TerminalCase{"FromTheTop", " work 1", {0, 0}},
        TerminalCase{"FromTheMiddle", " work 1", {40, 10}},
        TerminalCase{"AtTheBottom", " work 1", {0, 24}},
        TerminalCase{"LongNameCut",
                     " abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrs 1",
                     {0, 3}},
        TerminalCase{"Usage", " work", {12, 5}}),
    testing::CaseName());

struct MoveCase {
  const char* name;
  CursorPosition from;
  CursorPosition to;
  const char* bytes;
};

// The bytes as they are sent, passed on to the model.
class RecordingOutput final : public ByteOutput {
 public:
  explicit RecordingOutput(ModelOutput& next) : next_(next) {}

  void put(std::string_view bytes) override {
    sent += bytes;
    next_.put(bytes);
  }
  void flush() override { next_.flush(); }

  std::string sent;

 private:
  ModelOutput& next_;
};

class CursorMoveTest : public ::testing::TestWithParam<MoveCase> {};

// Each move is the shortest that the terminal takes, and takes the cursor where it was sent.
TEST_P(CursorMoveTest, SendsTheShortestMove) {
  const MoveCase& c = GetParam();
  TerminalModel model({120, 120}, c.from);  // room for rows and columns past 100
  ModelOutput out(model);
  RecordingOutput recorder(out);
  TerminalScreen terminal(recorder, -1, c.from);
  recorder.sent.clear();  // the colours that every run begins with
  terminal.set_cursor(c.to);
  terminal.flush();
  EXPECT_EQ(recorder.sent, c.bytes);
  EXPECT_EQ(model.cursor(), c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, CursorMoveTest,
    ::testing::Values(MoveCase{"StaysPut", {7, 3}, {7, 3}, ""},
                      MoveCase{"BackToTheRowsStart", {50, 3}, {0, 3}, "\r"},
                      MoveCase{"OneBack", {10, 3}, {9, 3}, "\b"},
                      MoveCase{"OneOn", {9, 3}, {10, 3}, "\x1b[C"},
                      MoveCase{"ElevenOn", {0, 3}, {11, 3}, "\x1b[11C"},
                      MoveCase{"AFewBack", {50, 3}, {45, 3}, "\x1b[5D"},
                      MoveCase{"FarBackNearTheStart", {50, 3}, {1, 3}, "\r\x1b[C"},
                      MoveCase{"ToTheLastColumn", {0, 3}, {79, 3}, "\x1b[79C"},
                      MoveCase{"AnotherRow", {0, 0}, {10, 9}, "\x1b[10;11H"},
                      MoveCase{"RowAndColumnNine", {0, 0}, {8, 8}, "\x1b[9;9H"},
                      MoveCase{"RowAndColumnTen", {0, 0}, {9, 9}, "\x1b[10;10H"},
                      MoveCase{"RowAndColumnEleven", {0, 0}, {10, 10}, "\x1b[11;11H"},
                      MoveCase{"RowNinetyNine", {0, 0}, {98, 98}, "\x1b[99;99H"},
                      MoveCase{"RowOneHundred", {0, 0}, {99, 99}, "\x1b[100;100H"},
                      MoveCase{"NinetyNineOn", {0, 5}, {99, 5}, "\x1b[99C"},
                      MoveCase{"OneHundredOn", {0, 5}, {100, 5}, "\x1b[100C"},
                      MoveCase{"TheRowAbove", {4, 11}, {4, 10}, "\x1b[11;5H"}),
    testing::CaseName());

// A 1 MiB run on 80 x 25 costs a slow link little: each percentage is a move along the row, the
// digits that changed and a carriage return.
TEST(TerminalScreenBytesTest, AOneMebibyteRunSendsFewBytes) {
  TerminalModel model({80, 25}, {0, 0});
  ModelOutput out(model);
  FakeFileSystem files;
  {
    TerminalScreen terminal(out, -1, {0, 0});
    run_mkdrive(" work 1", terminal, files);
  }
  std::printf("bytes sent for a 1 MiB run on 80 x 25: %zu\n", out.sent);
  EXPECT_LE(out.sent, 1200u);
}

}  // namespace
}  // namespace mkdrive
