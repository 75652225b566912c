#include "app/command_line.h"

namespace mkdrive {

SplitCommand split_command_text(const TextField& command_text) {
  if (command_text.empty()) {
    return {};
  }
  const TextField rest = command_text.part(2, command_text.length());
  std::size_t blank_count = 0;
  std::size_t blank_position = 0;
  for (std::size_t position = 1; position <= rest.length(); ++position) {
    if (rest[position - 1] == ' ') {
      ++blank_count;
      blank_position = position;
    }
  }
  if (blank_count != 1) {
    return {};
  }
  return {true, rest.part(1, blank_position - 1), rest.part(blank_position + 1, rest.length())};
}

std::int16_t parse_size(const TextField& size_text) {
  constexpr std::int32_t kLargest = 32767;
  const std::size_t k = size_text.length();
  if (k == 0 || k >= 7 || (k == 6 && size_text[0] != '-')) {
    return 0;
  }
  std::int32_t place = 1;
  std::int32_t sum = 0;
  bool negative = false;
  for (std::size_t i = k; i-- > 0; place *= 10) {
    const char c = size_text[i];
    if (i == 0 && c == '-') {
      negative = true;
      continue;
    }
    if (c < '0' || c > '9') {
      return 0;
    }
    const std::int32_t product = (c - '0') * place;
    if (product > kLargest) {
      return 0;
    }
    sum += product;
    if (sum > kLargest) {
      return 0;
    }
  }
  return static_cast<std::int16_t>(negative ? -sum : sum);
}

}  // namespace mkdrive
