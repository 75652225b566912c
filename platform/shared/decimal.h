#pragma once

#include <cstddef>
#include <string_view>

namespace mkdrive {

// A number's decimal digits, for a system's own messages and escape sequences.
class Decimal {
 public:
  constexpr explicit Decimal(unsigned value) {
    do {
      digits_[--first_] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
  }

  constexpr std::string_view view() const { return {digits_ + first_, sizeof digits_ - first_}; }

 private:
  char digits_[10] = {};
  std::size_t first_ = sizeof digits_;
};

}  // namespace mkdrive
