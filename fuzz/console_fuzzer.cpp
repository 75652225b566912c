// The console writer over a fake text screen: any screen size, any start position and any
// texts, every byte value included.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/console_writer.h"
#include "fake_text_screen.h"

namespace {

void check(bool holds) {
  if (!holds) {
    std::abort();
  }
}

}  // namespace

void mkdrive::testing::off_screen_cursor_set(CursorPosition) {
  std::abort();
}

// Input: columns, rows, start column, start row, then texts separated by zero bytes, each
// followed by an end of line when its first byte is odd.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) {
    return 0;
  }
  // Every other input is an 80 x 25 screen, the one the writer is made for.
  const bool standard = data[0] % 2 == 0;
  const mkdrive::ScreenSize screen_size{
      static_cast<std::uint16_t>(standard ? 80 : data[0] % 200 + 1),
      static_cast<std::uint16_t>(standard ? 25 : data[1] % 60 + 1)};
  const mkdrive::CursorPosition start{static_cast<std::uint8_t>(data[2] % screen_size.columns),
                                      static_cast<std::uint8_t>(data[3] % screen_size.rows)};
  mkdrive::testing::FakeTextScreen screen(screen_size, start);
  mkdrive::ConsoleWriter console(screen);
  console.start_cursor();

  std::string_view input(reinterpret_cast<const char*>(data) + 4, size - 4);
  long bytes_shown = 0;
  while (!input.empty()) {
    const std::string_view text = input.substr(0, input.find('\0'));
    input.remove_prefix(std::min(input.size(), text.size() + 1));
    check(console.cursor() == screen.cursor());
    console.show_text(text);
    bytes_shown += static_cast<long>(text.size());
    if (!text.empty() && text[0] % 2 != 0) {
      console.end_line();
    }
    const mkdrive::CursorPosition cursor = console.cursor();
    check(cursor.column < screen_size.columns && cursor.row < screen_size.rows);
  }
  check(screen.off_screen_sets == 0);
  check(screen.bad_teletype == 0);
  check(screen.characters_written == bytes_shown);
  return 0;
}
