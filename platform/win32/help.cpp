/*
 * Answers a command line that asks for the help or the version instead of a run. answer_question()
 * picks a text by the whole command tail, writes it to standard output and gives the exit code. An
 * empty optional tells the caller to go on with the run.
 */
#include "platform/win32/help.h"

#include <windows.h>

#include "app/run.h"

namespace mkdrive {

namespace {

// WriteFile translates no line ends, so the text carries its own \r\n.
constexpr std::string_view kHelp =
    "Usage: mkdrive NAME SIZE\r\n"
    "Makes NAME.adf, a hard-drive file for an emulator: SIZE MiB of filler records.\r\n"
    "\r\n"
    "  NAME  the file's name; .adf is always appended (disk.adf makes disk.adf.adf).\r\n"
    "        An existing file of that name is replaced. At most 76 characters, and\r\n"
    "        NAME and SIZE together at most 78.\r\n"
    "  SIZE  a whole number of MiB from 1 to 32767.\r\n"
    "\r\n"
    "ERRORLEVEL:\r\n"
    "  0    the file was made\r\n"
    "  1    it could not be made (the line before says why)\r\n"
    "  2    the command line held no NAME and SIZE that fit (the usage line)\r\n"
    "  130  Ctrl-C, Ctrl-Break or closing the window stopped the fill\r\n"
    "\r\n"
    "mkdrive /? (or --help) shows this help, mkdrive --version the version.\r\n"
    "More in README.TXT beside mkdrive.exe.\r\n";

// MKDRIVE_VERSION has to be a string literal, since the compiler joins it to its neighbours.
constexpr std::string_view kVersion = "mkdrive " MKDRIVE_VERSION "\r\n";

}  // namespace

std::optional<int> answer_question(std::string_view command_tail) {
  // Only the word alone asks: with anything beside it the line is a run.
  std::string_view answer;
  // The tail's leading blank takes part in the comparison.
  if (command_tail == " /?" || command_tail == " --help") {
    answer = kHelp;
  } else if (command_tail == " --version") {
    answer = kVersion;
  } else {
    return std::nullopt;
  }
  DWORD written = 0;
  // A failed or short write, such as to a full disk, gives kExitNotMade.
  const bool whole = WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), answer.data(),
                               static_cast<DWORD>(answer.size()), &written, nullptr) &&
                     written == answer.size();
  return whole ? kExitAnswered : kExitNotMade;
}

}  // namespace mkdrive
