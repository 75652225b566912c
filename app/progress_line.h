#pragma once

#include <cstddef>
#include <cstdint>

#include "app/fill_rate.h"
#include "app/text_field.h"
#include "console/console_writer.h"
#include "interfaces/clock.h"

namespace mkdrive {

// "Making NAME: P%" on the row where the report will go, while the file is filled: P is the
// share of the drive's blocks written. Once the fill has gone on for two seconds the line also says
// how fast it goes and how long the rest takes, "Making NAME: P%, N MiB/s, M:SS left", those
// two figures drawn anew at most once a second. The line is drawn again only when it changes,
// and never wraps: where the row has too little room, the rate is left out first, then the
// name is cut and marked with "~"; on a row too narrow even for that, the figures stand alone,
// the percentage last.
class ProgressLine {
 public:
  ProgressLine(ConsoleWriter& console, const TextField& file_name, std::int16_t size_number,
               Clock& clock)
      : console_(console), file_name_(file_name), rate_(size_number, clock) {}

  // Reads the clock once.
  void show(std::uint32_t blocks);
  // The line in a row of `room` cells.
  static TextField line_for(const TextField& file_name, unsigned percent,
                            const FillEstimate& estimate, std::size_t room);
  // Takes the line away, leaving the cursor where the report begins.
  void clear() { console_.clear_passing(); }

 private:
  ConsoleWriter& console_;
  const TextField& file_name_;
  FillRate rate_;
  // Above 100 until the first percentage is shown.
  unsigned shown_percent_ = ~0u;
};

}  // namespace mkdrive
