#pragma once

#include <span>
#include <string_view>

namespace mkdrive {

// A command line of one word can ask about the tool itself instead of for a drive file. Each
// system has its own words for it (--help on Linux, /? on DOS and Windows); with any other word
// beside them the line is a run like any other.
enum class Question { kNone, kHelp, kVersion };

// What the command tail asks: a help word or a version word alone, behind the one blank that
// separates it from the program's name, or nothing.
Question question_in(std::string_view command_tail, std::span<const std::string_view> help_words,
                     std::span<const std::string_view> version_words);

}  // namespace mkdrive
