/*
 * Draws the text screen straight into the console's buffer at a cursor it keeps itself.
 * take_console() fills that cached size, window top and cursor; set_cursor() moves the cached
 * cursor along with the real one, and the cell writes and fills start there. Rows are shifted by
 * window_top_ on the way in and out. teletype() leaves the movement to the console, so the cache
 * is read anew after it.
 */
#include "platform/win32/console_screen.h"

#include <algorithm>

#include "platform/shared/cp437.h"

namespace mkdrive {
namespace {

constexpr WORD kAttribute7 = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

}  // namespace

// Read access is needed beside write access: GetConsoleScreenBufferInfo asks for it.
Console::Console()
    : handle_(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr)) {
}

Console::~Console() {
  if (handle_ != INVALID_HANDLE_VALUE) {
    CloseHandle(handle_);
  }
}

bool Console::usable() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  return handle_ != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(handle_, &info);
}

ConsoleScreen::ConsoleScreen(HANDLE console) : console_(console) {
  read_console();
}

CONSOLE_SCREEN_BUFFER_INFO ConsoleScreen::console_info() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(console_, &info);
  return info;
}

ScreenSize ConsoleScreen::size_of(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  // Bottom is inclusive: a window from row 0 to row 24 has 25 rows.
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  // A failed query leaves info zeroed; at least 1 each way keeps the clamp in read_cursor() valid.
  return {std::max<int>(info.dwSize.X, 1), std::max(rows, 1)};
}

void ConsoleScreen::read_console() {
  take_console(console_info());
}

// With 25 rows, a window top of 0 and the cursor on buffer row 30, window_top_ becomes 30 - 24 =
// 6.
void ConsoleScreen::take_console(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  size_ = size_of(info);
  cursor_ = info.dwCursorPosition;
  // Where the window has not followed the cursor, count from where it would have.
  window_top_ = static_cast<SHORT>(std::max<int>(info.srWindow.Top, cursor_.Y - (size_.rows - 1)));
}

CursorPosition ConsoleScreen::read_cursor() {
  const int row = std::clamp(cursor_.Y - window_top_, 0, size_.rows - 1);
  return {cursor_.X, row};
}

void ConsoleScreen::set_cursor(CursorPosition position) {
  cursor_ = {static_cast<SHORT>(position.column), static_cast<SHORT>(window_top_ + position.row)};
  SetConsoleCursorPosition(console_, cursor_);
}

// Neither call moves the console's cursor, so the caller places it for the next character.
void ConsoleScreen::write_character(std::uint8_t character) {
  const wchar_t glyph = static_cast<wchar_t>(kCp437Glyphs[character]);
  DWORD written = 0;
  WriteConsoleOutputCharacterW(console_, &glyph, 1, cursor_, &written);
  WriteConsoleOutputAttribute(console_, &kAttribute7, 1, cursor_, &written);
}

bool ConsoleScreen::take_resize() {
  const CONSOLE_SCREEN_BUFFER_INFO info = console_info();
  const ScreenSize now = size_of(info);
  if (now.columns == size_.columns && now.rows == size_.rows) {
    return false;
  }
  take_console(info);
  return true;
}

void ConsoleScreen::clear_below(CursorPosition from) {
  set_cursor(from);
  // From column 10, row 23 of 80 x 25: 70 cells, then one row of 80, makes 150.
  const DWORD cells =
      static_cast<DWORD>(size_.columns - from.column) +
      static_cast<DWORD>(size_.rows - 1 - from.row) * static_cast<DWORD>(size_.columns);
  DWORD written = 0;
  FillConsoleOutputCharacterW(console_, L' ', cells, cursor_, &written);
  FillConsoleOutputAttribute(console_, kAttribute7, cells, cursor_, &written);
}

void ConsoleScreen::teletype(std::uint8_t control) {
  DWORD written = 0;
  WriteConsoleA(console_, control == kLineFeed ? "\n" : "\r", 1, &written, nullptr);
  // The console moves its cursor, and on its last row scrolls or moves its window.
  read_console();
}

}  // namespace mkdrive
