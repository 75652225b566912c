#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "app/help.h"

namespace mkdrive {

// What the help says first on Linux and on Windows: what the tool makes, and the rules for
// NAME and SIZE. Each system adds its exit codes and where to read more.
inline constexpr std::string_view kHelpIntro[] = {
    "Usage: mkdrive NAME SIZE",
    "Makes NAME.adf, a hard-drive file for an emulator: SIZE MiB of filler records.",
    "",
    "  NAME  the file's name; .adf is always appended (disk.adf makes disk.adf.adf).",
    "        An existing file of that name is replaced. At most 76 characters, and",
    "        NAME and SIZE together at most 78.",
    "  SIZE  a whole number of MiB from 1 to 32767.",
    "",
};

// Lines joined into one text, each ended by the system's line end, so that they go out in one
// write.
class JoinedLines {
 public:
  JoinedLines(std::initializer_list<std::span<const std::string_view>> parts,
              std::string_view line_end) {
    for (const auto& lines : parts) {
      for (std::string_view line : lines) {
        add(line);
        add(line_end);
      }
    }
  }

  std::string_view view() const { return {chars_.data(), used_}; }

 private:
  void add(std::string_view text) {
    for (char c : text) {
      if (used_ < chars_.size()) {
        chars_[used_++] = c;
      }
    }
  }

  std::array<char, 2048> chars_{};
  std::size_t used_ = 0;
};

// The text that answers what the command tail asks, each line ended by the system's line end:
// the help (kHelpIntro, then the system's own end of it) or "mkdrive VERSION"; nothing where the
// tail asks nothing.
inline std::optional<JoinedLines> answer_text(std::string_view command_tail,
                                              std::span<const std::string_view> help_words,
                                              std::span<const std::string_view> help_end,
                                              std::string_view line_end) {
  static constexpr std::string_view kVersionWords[] = {"--version"};
  static constexpr std::string_view kVersion[] = {"mkdrive " MKDRIVE_VERSION};
  switch (question_in(command_tail, help_words, kVersionWords)) {
    case Question::kHelp:
      return JoinedLines({kHelpIntro, help_end}, line_end);
    case Question::kVersion:
      return JoinedLines({kVersion}, line_end);
    case Question::kNone:
      break;
  }
  return std::nullopt;
}

}  // namespace mkdrive
