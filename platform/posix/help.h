#pragma once

#include <optional>
#include <string_view>

namespace mkdrive {

// Answers a command line of exactly --help or -h (the help) or --version on standard output, as
// the tools beside it do, and gives the exit code: 0, or 1 where standard output took not all of
// it. Gives nothing, having written nothing, for any other command line.
std::optional<int> answer_question(std::string_view command_tail);

}  // namespace mkdrive
