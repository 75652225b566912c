#pragma once

#include <cstdint>

#include "interfaces/file_system.h"

namespace mkdrive {

// What a run keeps of a Windows error code: its low byte, but never 0, which would read as
// success, nor the reserved code, which would read as a full disk; ERROR_GEN_FAILURE stands in
// for those. The file system keeps the whole code too, to describe it.
constexpr SystemError status_of_windows_error(std::uint32_t error) {
  constexpr SystemError kGeneralFailure = 31;  // ERROR_GEN_FAILURE
  const auto low_byte = static_cast<SystemError>(error & 0xFF);
  return low_byte == 0 || low_byte == kReservedError ? kGeneralFailure : low_byte;
}

// The Windows error that a status is to be described by: the whole code of the last failure
// where the status was kept of it, so that 1392 reads as itself and not as 112's "disk full".
constexpr std::uint32_t windows_error_to_describe(SystemError status, std::uint32_t last_error) {
  return status_of_windows_error(last_error) == status ? last_error : status;
}

}  // namespace mkdrive
