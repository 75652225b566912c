/*
 * Matches the whole command tail against the few spellings that ask for help or the version, and
 * writes the constant text that fits straight to standard output. main asks this before it opens
 * the terminal: a value is its exit code, nullopt lets the run begin.
 */
#include "platform/posix/help.h"

#include <unistd.h>

#include "app/run.h"
#include "platform/posix/fd_output.h"

namespace mkdrive {

namespace {

// The lines down to SIZE stand in kHelpIntro too, so a change here belongs there as well.
constexpr std::string_view kHelp =
    "Usage: mkdrive NAME SIZE\n"
    "Makes NAME.adf, a hard-drive file for an emulator: SIZE MiB of filler records.\n"
    "\n"
    "  NAME  the file's name; .adf is always appended (disk.adf makes disk.adf.adf).\n"
    "        An existing file of that name is replaced. At most 76 characters, and\n"
    "        NAME and SIZE together at most 78.\n"
    "  SIZE  a whole number of MiB from 1 to 32767.\n"
    "\n"
    "Exit status:\n"
    "  0      the file was made\n"
    "  1      it could not be made (the line before says why)\n"
    "  2      the command line held no NAME and SIZE that fit (the usage line)\n"
    "  128+N  the run was ended by signal N (130 after Ctrl-C)\n"
    "\n"
    "mkdrive --help (or -h) shows this help, mkdrive --version the version.\n"
    "More in the manual page: man mkdrive\n";

constexpr std::string_view kVersion = "mkdrive " MKDRIVE_VERSION "\n";

}  // namespace

std::optional<int> answer_question(std::string_view command_tail) {
  // Only the word alone asks: with anything beside it the line is a run.
  std::string_view answer;
  // CommandTail puts a blank before each argument, so "mkdrive -h" arrives as " -h", and " -h 5"
  // matches nothing.
  if (command_tail == " --help" || command_tail == " -h") {
    answer = kHelp;
  } else if (command_tail == " --version") {
    answer = kVersion;
  } else {
    return std::nullopt;
  }
  return write_all(STDOUT_FILENO, answer) ? kExitAnswered : kExitNotMade;
}

}  // namespace mkdrive
