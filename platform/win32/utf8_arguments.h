#pragma once

#include <windows.h>

#include <array>
#include <cstddef>

namespace mkdrive {

// The wide arguments in UTF-8, as many as the command tail can use: it keeps 128 bytes, and
// each argument takes at least one byte and a blank there.
class Utf8Arguments {
 public:
  Utf8Arguments(int argc, const wchar_t* const* wide) {
    std::size_t used = 0;
    for (int i = 0; i < argc && count_ < values_.size(); ++i) {
      const int room = static_cast<int>(bytes_.size() - used);
      const int written =
          WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &bytes_[used], room, nullptr, nullptr);
      if (written == 0) {
        // Longer than the room left, so the tail is longer than the 80 bytes that the logic
        // takes: a stand-in as long says so, and nothing after it counts.
        values_[count_++] = kTooLong;
        break;
      }
      values_[count_++] = &bytes_[used];
      used += static_cast<std::size_t>(written);
    }
  }

  int count() const { return static_cast<int>(count_); }
  const char* const* values() const { return values_.data(); }

 private:
  static constexpr const char* kTooLong =
      "................................................................................."
      "..........";
  std::array<char, 1024> bytes_{};
  std::array<const char*, 64> values_{};
  std::size_t count_ = 0;
};

}  // namespace mkdrive
