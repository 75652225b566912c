#include "app/progress_line.h"

#include "app/drive_file_writer.h"

namespace mkdrive {

// Texts of known length, so that nothing measures them at run time.
using namespace std::string_view_literals;

TextField ProgressLine::line_for(const TextField& file_name, int percent, std::size_t room) {
  constexpr std::string_view kOpening = "Making "sv;
  constexpr std::string_view kCutMark = "~"sv;
  // ": P%", with one to three digits.
  const std::size_t ending = 2 + (percent >= 100 ? 3 : percent >= 10 ? 2 : 1) + 1;
  const std::size_t fixed = kOpening.size() + ending;
  TextField line;
  if (fixed + 1 + kCutMark.size() <= room) {
    line.append(kOpening);
    if (fixed + file_name.length() <= room) {
      line.append(file_name.view());
    } else {
      line.append({file_name.view().data(), room - fixed - kCutMark.size()});
      line.append(kCutMark);
    }
    line.append(": "sv);
  }
  // Without room for a letter of the name, the percentage stands alone.
  line.append_decimal(static_cast<unsigned>(percent));
  line.append("%"sv);
  return line;
}

void ProgressLine::show(int passes) {
  const int percent = passes * 100 / DriveFileWriter::kOuterPasses;
  if (percent == shown_percent_) {
    return;
  }
  shown_percent_ = percent;
  console_.show_passing(
      [this, percent](std::size_t room) { return line_for(file_name_, percent, room); });
}

}  // namespace mkdrive
