#include "fake_text_screen.h"

#include <algorithm>

namespace mkdrive::testing {

void FakeTextScreen::clear_below(CursorPosition from) {
  set_cursor(from);
  for (std::size_t row = index(from.row); row < cells_.size(); ++row) {
    const std::size_t first = row == index(from.row) ? index(from.column) : 0;
    cells_[row].replace(first, std::string::npos, index(size_.columns) - first, ' ');
    continues_[row] = false;
  }
}

void FakeTextScreen::resize(ScreenSize size) {
  const std::size_t columns = index(size.columns);
  // The lines as the rows hold them, and where the cursor stands in its line.
  std::vector<std::string> lines;
  std::size_t cursor_line = 0;
  std::size_t cursor_offset = 0;
  bool new_line = true;
  for (std::size_t row = 0; row < cells_.size(); ++row) {
    if (new_line) {
      lines.emplace_back();
    }
    if (row == index(cursor_.row)) {
      cursor_line = lines.size() - 1;
      cursor_offset = lines.back().size() + index(cursor_.column);
    }
    lines.back() += cells_[row];
    new_line = !continues_[row];
    if (new_line) {
      lines.back().erase(lines.back().find_last_not_of(' ') + 1);
    }
  }
  // Laid out at the new width; the blank lines below the cursor's are dropped first.
  lines.resize(cursor_line + 1);
  std::vector<std::string> rows;
  std::vector<bool> continues;
  CursorPosition cursor;
  for (std::size_t line = 0; line < lines.size(); ++line) {
    const std::string& text = lines[line];
    std::size_t length = text.size();
    if (line == cursor_line) {
      const std::size_t at_row = cursor_offset / columns;
      if (cursor_offset > 0 && cursor_offset % columns == 0 && cursor_offset >= length) {
        // Just past a text that fills its last row: the cursor waits in the row's last column,
        // where the next character would wrap.
        length = cursor_offset;
        cursor = {static_cast<int>(columns - 1), static_cast<int>(rows.size() + at_row - 1)};
      } else {
        length = std::max(length, cursor_offset + 1);
        cursor = {static_cast<int>(cursor_offset % columns),
                  static_cast<int>(rows.size() + at_row)};
      }
    }
    for (std::size_t at = 0; at == 0 || at < length; at += columns) {
      std::string row = at < text.size() ? text.substr(at, columns) : "";
      row.resize(columns, ' ');
      rows.push_back(row);
      continues.push_back(at + columns < length);
    }
    continues.back() = false;
  }
  const std::size_t gone = rows.size() > index(size.rows) ? rows.size() - index(size.rows) : 0;
  rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(gone));
  continues.erase(continues.begin(), continues.begin() + static_cast<std::ptrdiff_t>(gone));
  rows.resize(index(size.rows), std::string(columns, ' '));
  continues.resize(index(size.rows), false);
  cells_ = rows;
  continues_ = continues;
  size_ = size;
  cursor_ = {cursor.column, cursor.row - static_cast<int>(gone)};
  wrap_pending_ = false;
  resized_ = true;
}

}  // namespace mkdrive::testing
