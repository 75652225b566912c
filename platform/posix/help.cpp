#include "platform/posix/help.h"

#include <unistd.h>

#include "app/run.h"
#include "platform/posix/fd_output.h"
#include "platform/shared/help_text.h"

namespace mkdrive {

namespace {

constexpr std::string_view kHelpWords[] = {"--help", "-h"};

constexpr std::string_view kHelpEnd[] = {
    "Exit status:",
    "  0      the file was made",
    "  1      it could not be made (the line before says why)",
    "  2      the command line held no NAME and SIZE that fit (the usage line)",
    "  128+N  the run was ended by signal N (130 after Ctrl-C)",
    "",
    "mkdrive --help (or -h) shows this help, mkdrive --version the version.",
    "More in the manual page: man mkdrive",
};

}  // namespace

std::optional<int> answer_question(std::string_view command_tail) {
  const auto text = answer_text(command_tail, kHelpWords, kHelpEnd, "\n");
  if (!text) {
    return std::nullopt;
  }
  return write_all(STDOUT_FILENO, text->view()) ? kExitAnswered : kExitNotMade;
}

}  // namespace mkdrive
