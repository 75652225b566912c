/*
 * Cuts the program's name off the command line; the result is a view into the caller's characters.
 */
#include "platform/win32/command_tail.h"

namespace mkdrive {

std::string_view command_tail(std::string_view command_line) {
  std::size_t end = 0;
  if (!command_line.empty() && command_line[0] == '"') {
    end = command_line.find('"', 1);
    // In "a b" 5 the closing quote is at 4, so the tail is " 5"; an unclosed quote leaves it
    // empty.
    end = end == std::string_view::npos ? command_line.size() : end + 1;
  } else {
    end = command_line.find_first_of(" \t");
    end = end == std::string_view::npos ? command_line.size() : end;
  }
  return command_line.substr(end);
}

}  // namespace mkdrive
