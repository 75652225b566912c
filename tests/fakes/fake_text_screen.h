#pragma once

#include <optional>
#include <string>
#include <vector>

#include "interfaces/text_screen.h"

namespace mkdrive::testing {

// Called on a cursor set outside the screen, which the video BIOS would take as garbage: the
// unit tests fail the test, the fuzzers stop.
void off_screen_cursor_set(CursorPosition position);

// A text screen that behaves as the video BIOS does on page 0: cells, one cursor, and a line
// feed on the bottom row that scrolls everything up one line. It can also be resized as a
// terminal's window is: see resize().
class FakeTextScreen final : public TextScreen {
 public:
  // A row or column as the cells are counted.
  static std::size_t index(int at) { return static_cast<std::size_t>(at); }

  // A screen that cannot place its cursor stands for one that takes plain lines; it still keeps
  // its cells, so that a run on it can be compared cell for cell.
  explicit FakeTextScreen(ScreenSize size = {}, CursorPosition cursor = {},
                          bool can_place_cursor = true)
      : size_(size),
        cursor_(cursor),
        can_place_cursor_(can_place_cursor),
        cells_(index(size.rows), std::string(index(size.columns), ' ')),
        continues_(index(size.rows), false) {}

  ScreenSize size() override { return size_; }
  CursorPosition read_cursor() override { return reported_cursor.value_or(cursor_); }
  void set_cursor(CursorPosition position) override {
    ++cursor_sets;
    if (position.column >= size_.columns || position.row >= size_.rows) {
      ++off_screen_sets;
      off_screen_cursor_set(position);
      return;
    }
    if (wrap_pending_ && position == CursorPosition{0, cursor_.row + 1}) {
      continues_.at(index(cursor_.row)) = true;
    }
    wrap_pending_ = false;
    cursor_ = position;
  }
  void write_character(std::uint8_t character) override {
    ++characters_written;
    cells_.at(index(cursor_.row)).at(index(cursor_.column)) = static_cast<char>(character);
    wrap_pending_ = cursor_.column + 1 == size_.columns;
  }
  void teletype(std::uint8_t control) override {
    if (control == kCarriageReturn) {
      cursor_.column = 0;
    } else if (control == kLineFeed) {
      // A text that filled its row and goes on in the next one, as a terminal wraps it.
      continues_.at(index(cursor_.row)) = wrap_pending_ && cursor_.column == 0;
      wrap_pending_ = false;
      if (cursor_.row + 1 < size_.rows) {
        ++cursor_.row;
      } else {
        cells_.erase(cells_.begin());
        cells_.emplace_back(index(size_.columns), ' ');
        continues_.erase(continues_.begin());
        continues_.push_back(false);
        ++scrolls;
      }
    } else {
      ++bad_teletype;  // the writer sends nothing else
    }
  }

  bool can_place_cursor() override { return can_place_cursor_; }
  bool take_resize() override {
    const bool resized = resized_;
    resized_ = false;
    return resized;
  }
  void clear_below(CursorPosition from) override;

  // Resizes the screen as a terminal that rewraps its lines does: a text that the writer
  // wrapped at the row's end is one line again, laid out anew at the new width, the cursor
  // staying on its character; rows that no longer fit leave at the top, and blank rows below
  // the cursor go first.
  void resize(ScreenSize size);
  // What the screen showed when it was flushed: the cursor's row and the cursor.
  struct Frame {
    std::string row;
    CursorPosition cursor;
  };
  void flush() override { frames.push_back({row(cursor_.row), cursor_}); }

  // A row's text without its trailing blanks.
  std::string row(int number) const {
    const std::string& cells = cells_.at(index(number));
    return cells.substr(0, cells.find_last_not_of(' ') + 1);
  }
  void fill_row(int number, const std::string& text) {
    cells_.at(index(number)).replace(0, text.size(), text);
  }
  CursorPosition cursor() const { return cursor_; }
  const std::vector<std::string>& cells() const { return cells_; }

  int scrolls = 0;
  int cursor_sets = 0;
  int off_screen_sets = 0;
  long characters_written = 0;
  int bad_teletype = 0;
  std::vector<Frame> frames;
  // Where the screen says its cursor is, where that is not where it is: the video BIOS of a
  // screen of 43 or 50 rows reports rows below the 25 that the PC screen is taken to have.
  std::optional<CursorPosition> reported_cursor;

 private:
  ScreenSize size_;
  CursorPosition cursor_;
  bool can_place_cursor_;
  std::vector<std::string> cells_;
  // Whether a row's text goes on in the next row, wrapped there at the row's end.
  std::vector<bool> continues_;
  // The last character went into a row's last column.
  bool wrap_pending_ = false;
  bool resized_ = false;
};

}  // namespace mkdrive::testing
