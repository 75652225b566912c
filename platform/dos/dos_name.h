#pragma once

namespace mkdrive {

// Whether DOS takes every part of the path as it stands (between "\", "/" and a drive's ":"): at
// most eight characters before a dot and three after it. DOS would cut a longer one and open
// another file than the one typed. A second dot is left for DOS to refuse.
constexpr bool fits_dos_names(const char* name) {
  int room = 8;
  for (; *name != '\0'; ++name) {
    const char c = *name;
    if (c == '\\' || c == '/' || c == ':') {
      room = 8;
    } else if (c == '.') {
      room = 3;
    } else if (--room < 0) {
      return false;
    }
  }
  return true;
}

}  // namespace mkdrive
