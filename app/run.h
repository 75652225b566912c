#pragma once

#include <string_view>

#include "interfaces/clock.h"
#include "interfaces/file_system.h"
#include "interfaces/interruption.h"
#include "interfaces/text_screen.h"

namespace mkdrive {

inline constexpr int kExitMade = 0;
inline constexpr int kExitNotMade = 1;
inline constexpr int kExitUsage = 2;
// The exit code of a question about the tool answered (its help or its version).
inline constexpr int kExitAnswered = 0;

// The whole run, from the command tail (the text after the program's name, beginning with the
// blank that separates it from the name) to the exit code. An interruption before the fill
// ends the run at once; one during the fill fails it, its file deleted, with kExitNotMade; one
// after the last write changes nothing: the file is kept and reported. The caller then ends
// the process as the system ends an interrupted one. The clock is read every 64 KiB of
// the fill, for the progress line's rate and time left.
int run_mkdrive(std::string_view command_tail, TextScreen& screen, FileSystem& files,
                Interruption& interruption, Clock& clock);

}  // namespace mkdrive
