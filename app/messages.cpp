/*
 * Joins fixed words and the caller's texts in order, so that the 80-character cut takes the end of
 * a line first.
 */
#include "app/messages.h"

namespace mkdrive {

TextField report_line(const TextField& file_name, const TextField& size_text) {
  TextField line;
  line.append("I have creat hard driver file "sv);
  line.append(file_name.view());
  line.append(" with "sv);
  line.append(size_text.view());
  line.append(" Mega byte in."sv);
  return line;
}

TextField failure_line(const TextField& file_name, std::string_view reason) {
  TextField line;
  line.append("Could not make "sv);
  line.append(file_name.view());
  line.append(": "sv);
  // The fixed words take 17 characters, so a 20-character name leaves 43 for the reason.
  line.append(reason);
  return line;
}

}  // namespace mkdrive
