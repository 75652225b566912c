#include "app/progress_line.h"

#include "app/drive_file_writer.h"

namespace mkdrive {

// Texts of known length, so that nothing measures them at run time.
using namespace std::string_view_literals;

TextField ProgressLine::line_for(const TextField& file_name, unsigned percent, std::size_t room) {
  // ": P%", with one to three digits.
  const std::size_t ending = percent >= 100 ? 6 : percent >= 10 ? 5 : 4;
  // What "Making " and the ending leave of the row for the name.
  const std::size_t letters = room - 7 - ending;
  TextField line;
  // Without room for a letter of the name and its cut mark, the percentage stands alone.
  if (room >= 7 + 2 + ending) {
    line.append("Making "sv);
    if (file_name.length() <= letters) {
      line.append(file_name.view());
    } else {
      line.append({file_name.view().data(), letters - 1});
      line.append("~"sv);
    }
    line.append(": "sv);
  }
  line.append_decimal(percent);
  line.append("%"sv);
  return line;
}

void ProgressLine::show(int passes) {
  // Passes are never negative, and unsigned arithmetic divides by the power of two as a shift.
  const unsigned percent = static_cast<unsigned>(passes) * 100 / DriveFileWriter::kOuterPasses;
  if (percent == shown_percent_) {
    return;
  }
  shown_percent_ = percent;
  console_.show_passing(
      [this, percent](std::size_t room) { return line_for(file_name_, percent, room); });
}

}  // namespace mkdrive
