#pragma once

#include <string_view>

namespace mkdrive {

// The raw command line after the program's name, as Windows parses that name: up to the next
// quote when it begins with one, else up to the first blank or tab. Blanks count as typed.
std::string_view command_tail(std::string_view command_line);

}  // namespace mkdrive
