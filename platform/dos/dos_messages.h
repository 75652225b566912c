#pragma once

#include "app/text_field.h"
#include "interfaces/file_system.h"

namespace mkdrive {

// The DOS body's own codes, beside DOS's: a name that DOS would cut, and a device opened where a
// file was to be made.
inline constexpr SystemError kNameTooLongForDos = 0xF0;
inline constexpr SystemError kNotAFile = 0xF1;

// Where "DOS error N" is written.
using UnknownDosError = TextField;

// DOS's own words for an error code of its file calls, zero-terminated. A code that the calls
// are not documented to give is shown as "DOS error N", written into `unknown`.
const char* describe_dos_error(SystemError error, UnknownDosError& unknown);

}  // namespace mkdrive
