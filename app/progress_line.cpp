#include "app/progress_line.h"

#include "app/drive_file_writer.h"

namespace mkdrive {

// Texts of known length, so that nothing measures them at run time.
using namespace std::string_view_literals;

void ProgressLine::show(int passes) {
  const int percent = passes * 100 / DriveFileWriter::kOuterPasses;
  if (percent == shown_percent_) {
    return;
  }
  TextField line;
  line.append("Making "sv);
  line.append(file_name_.view());
  line.append(": "sv);
  // After the first draw only the percentage changes.
  const std::size_t unchanged = shown_percent_ < 0 ? 0 : line.length();
  line.append_decimal(static_cast<unsigned>(percent));
  line.append("%"sv);
  console_.show_passing(line.view(), unchanged);
  shown_percent_ = percent;
}

}  // namespace mkdrive
