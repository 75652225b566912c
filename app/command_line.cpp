#include "app/command_line.h"

namespace mkdrive {

SplitCommand split_command_text(const TextField& command_text) {
  // The first character, the blank after the program's name, is dropped: the scan begins
  // behind it, and an empty command text finds no blank.
  const std::string_view text = command_text.view();
  std::size_t blank_count = 0;
  std::size_t blank = 0;
  for (std::size_t at = 1; at < text.size(); ++at) {
    if (text[at] == ' ') {
      ++blank_count;
      blank = at;
    }
  }
  SplitCommand command;
  if (blank_count == 1) {
    command.has_parts = true;
    command.name_text.append({text.data() + 1, blank - 1});
    command.size_text.append({text.data() + blank + 1, text.size() - blank - 1});
  }
  return command;
}

std::int16_t parse_size(const TextField& size_text) {
  constexpr std::int32_t kLargest = 32767;
  const std::size_t k = size_text.length();
  if (k == 0 || k >= 7 || (k == 6 && size_text[0] != '-')) {
    return 0;
  }
  const bool negative = size_text[0] == '-';
  std::int32_t sum = 0;
  for (std::size_t i = negative ? 1 : 0; i < k; ++i) {
    const char c = size_text[i];
    if (c < '0' || c > '9') {
      return 0;
    }
    // Every digit only adds to the number, so one past the largest already reads as 0.
    sum = sum * 10 + (c - '0');
    if (sum > kLargest) {
      return 0;
    }
  }
  return static_cast<std::int16_t>(negative ? -sum : sum);
}

}  // namespace mkdrive
