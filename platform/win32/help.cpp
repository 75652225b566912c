#include "platform/win32/help.h"

#include <windows.h>

#include "app/run.h"
#include "platform/shared/help_text.h"

namespace mkdrive {

namespace {

constexpr std::string_view kHelpWords[] = {"/?", "--help"};

constexpr std::string_view kHelpEnd[] = {
    "ERRORLEVEL:",
    "  0    the file was made",
    "  1    it could not be made (the line before says why)",
    "  2    the command line held no NAME and SIZE that fit (the usage line)",
    "  130  Ctrl-C, Ctrl-Break or closing the window stopped the fill",
    "",
    "mkdrive /? (or --help) shows this help, mkdrive --version the version.",
    "More in README.TXT beside mkdrive.exe.",
};

}  // namespace

std::optional<int> answer_question(std::string_view command_tail) {
  const auto text = answer_text(command_tail, kHelpWords, kHelpEnd, "\r\n");
  if (!text) {
    return std::nullopt;
  }
  const std::string_view bytes = text->view();
  DWORD written = 0;
  const bool whole = WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(),
                               static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                     written == bytes.size();
  return whole ? kExitAnswered : kExitNotMade;
}

}  // namespace mkdrive
