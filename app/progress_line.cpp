#include "app/progress_line.h"

namespace mkdrive {

// Texts of known length, so that nothing measures them at run time.
using namespace std::string_view_literals;

void ProgressLine::passes_finished(int passes) {
  const int percent = passes * 100 / DriveFileWriter::kOuterPasses;
  if (percent == shown_percent_) {
    return;
  }
  shown_percent_ = percent;
  TextField line;
  line.append("Making "sv);
  line.append(file_name_.view());
  line.append(": "sv);
  line.append_decimal(static_cast<unsigned>(percent));
  line.append("%"sv);
  console_.show_passing(line.view());
}

}  // namespace mkdrive
