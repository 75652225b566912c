#pragma once

#include <cstddef>

#include "app/text_field.h"
#include "console/console_writer.h"

namespace mkdrive {

// "Making NAME: P%" on the row where the report will go, while the file is filled: P is the
// share of outer passes finished, drawn again only when it changes. Where the row has too little
// room, the name is cut and marked with "~" so that the percentage still shows; on a row too
// narrow even for that, the percentage stands alone.
class ProgressLine {
 public:
  ProgressLine(ConsoleWriter& console, const TextField& file_name)
      : console_(console), file_name_(file_name) {}

  void show(int passes);
  // The line for the percentage in a row of `room` cells.
  static TextField line_for(const TextField& file_name, unsigned percent, std::size_t room);
  // Takes the line away, leaving the cursor where the report begins.
  void clear() { console_.clear_passing(); }

 private:
  ConsoleWriter& console_;
  const TextField& file_name_;
  // Above 100 until the first percentage is shown.
  unsigned shown_percent_ = ~0u;
};

}  // namespace mkdrive
