#pragma once

#include <cstdint>

#include "app/text_field.h"

namespace mkdrive {

struct SplitCommand {
  // False when the command text does not hold a name and a size: the usage ending.
  bool has_parts = false;
  TextField name_text;
  TextField size_text;
};

// Drops the command text's first character (the blank after the program's name) and splits the
// rest at its one blank.
SplitCommand split_command_text(const TextField& command_text);

// Reads a size text of decimal digits, with an optional leading minus, as -32767..32767;
// anything else reads as 0.
std::int16_t parse_size(const TextField& size_text);

}  // namespace mkdrive
