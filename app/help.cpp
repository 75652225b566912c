/*
 * Matches the command tail exactly against the caller's word lists, help first, so a word in both
 * reads as help.
 */
#include "app/help.h"

namespace mkdrive {

namespace {

bool tail_is_one_of(std::string_view command_tail, std::span<const std::string_view> words) {
  if (command_tail.empty() || command_tail.front() != ' ') {
    return false;
  }
  for (std::string_view word : words) {
    // Everything behind the first blank must match: with "/?" listed, " /?" is found, but " /? "
    // is not.
    if (command_tail.substr(1) == word) {
      return true;
    }
  }
  return false;
}

}  // namespace

Question question_in(std::string_view command_tail, std::span<const std::string_view> help_words,
                     std::span<const std::string_view> version_words) {
  if (tail_is_one_of(command_tail, help_words)) {
    return Question::kHelp;
  }
  return tail_is_one_of(command_tail, version_words) ? Question::kVersion : Question::kNone;
}

}  // namespace mkdrive
