#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace mkdrive {

// The command tail as DOS would hand it over, made from the arguments that the shell or the C
// runtime split: empty without arguments, else one blank followed by the arguments joined by
// single blanks. Only its first 80 characters are ever used, so a longer one is cut at the room
// below.
class CommandTail {
 public:
  CommandTail(int argc, const char* const* argv);

  std::string_view view() const { return {chars_.data(), length_}; }

 private:
  void append(char c);

  std::array<char, 128> chars_{};
  std::size_t length_ = 0;
};

}  // namespace mkdrive
