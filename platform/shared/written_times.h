#pragma once

#include <cstdint>

#include "interfaces/file_system.h"

namespace mkdrive {

// FileSystem::write for a system whose one write is system.write_once. The loop calls it as the
// system's own, not through the interface, so that the compiler can put the system call itself
// in the loop: a write then costs the call and little more, which is what a DOS program's fill
// takes its time in.
template <class System>
WriteAnswer written_times(System& system, FileHandle handle, const char* bytes, std::uint16_t count,
                          std::uint16_t times) {
  WriteAnswer answer{count, 0};
  if (times == 0) {
    return answer;
  }
  do {
    answer = system.write_once(handle, bytes, count);
  } while (answer.error == 0 && answer.count_written >= count && --times != 0);
  return answer;
}

}  // namespace mkdrive
