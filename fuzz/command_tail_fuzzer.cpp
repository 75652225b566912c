// The command tail as arbitrary bytes: capture, split, size, file name and the line the run
// ends with, with the file system refusing the create so that no fill takes place.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "app/messages.h"
#include "app/run.h"
#include "app/text_field.h"
#include "fake_clock.h"
#include "fake_file_system.h"
#include "fake_interruption.h"
#include "fake_text_screen.h"

namespace {

using mkdrive::TextField;

void check(bool holds) {
  if (!holds) {
    std::abort();
  }
}

void check_field(const TextField& field) {
  check(field.length() <= TextField::kCapacity);
  check(field.terminated()[field.length()] == '\0');
  check(field.view().find('\0') == std::string_view::npos);
}

// A second, deliberately plain reading: an optional minus, then one to five digits, no more
// than 32767. Anything else has no reading here.
std::optional<int> naive_size(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string_view digits = text.substr(negative ? 1 : 0);
  if (digits.empty() || digits.size() > 5) {
    return std::nullopt;
  }
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  if (value > 32767) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace

void mkdrive::testing::off_screen_cursor_set(mkdrive::CursorPosition) {
  std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view tail(reinterpret_cast<const char*>(data), size);

  const TextField command(tail);
  check_field(command);
  check(command.view() == tail.substr(0, std::min<std::size_t>(80, tail.find('\0'))));

  const mkdrive::SplitCommand split = mkdrive::split_command_text(command);
  check_field(split.name_text);
  check_field(split.size_text);
  const std::string_view rest = command.length() == 0 ? "" : command.view().substr(1);
  const std::size_t blanks = static_cast<std::size_t>(std::count(rest.begin(), rest.end(), ' '));
  check(split.has_parts == (command.length() != 0 && blanks == 1));

  const int size_number = mkdrive::parse_size(split.size_text);
  check(size_number >= -32767 && size_number <= 32767);
  check(size_number == naive_size(split.size_text.view()).value_or(0));

  TextField file_name = split.name_text;
  file_name.append(".adf");
  check_field(file_name);
  const TextField report = mkdrive::report_line(file_name, split.size_text);
  check_field(report);
  check(report.view().starts_with("I have creat hard driver file "));

  mkdrive::testing::FakeTextScreen screen;
  mkdrive::testing::FakeFileSystem files;
  files.create_error = 2;
  mkdrive::testing::FakeInterruption never;
  mkdrive::testing::FakeClock still;
  const int exit_code = mkdrive::run_mkdrive(tail, screen, files, never, still);
  // Nothing is made where some of what was typed would be cut: the tail beyond 80 characters,
  // or ".adf" beyond the name; nor without a name.
  const bool tail_cut = tail.size() > 80 && tail.find('\0') >= 80;
  const bool name_fits = split.name_text.length() != 0 && split.name_text.length() <= 76;
  const bool usage = !split.has_parts || size_number < 1 || tail_cut || !name_fits;
  check(exit_code == (usage ? mkdrive::kExitUsage : mkdrive::kExitNotMade));
  check(files.creates == (usage ? 0 : 1));
  const TextField last_line =
      usage ? TextField(mkdrive::kUsageLine) : mkdrive::failure_line(file_name, "system error 2");
  check_field(last_line);
  // The screen keeps no blanks at the end of a row.
  const std::string_view shown = last_line.view();
  check(screen.row(4) == shown.substr(0, shown.find_last_not_of(' ') + 1));
  return 0;
}
