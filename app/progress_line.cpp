#include "app/progress_line.h"

#include "app/drive_file_writer.h"

namespace mkdrive {

// Texts of known length, so that nothing measures them at run time.
using namespace std::string_view_literals;

TextField ProgressLine::line_for(const TextField& file_name, int percent, std::size_t room) {
  TextField ending(": "sv);
  ending.append_decimal(static_cast<unsigned>(percent));
  ending.append("%"sv);
  constexpr std::string_view kOpening = "Making "sv;
  constexpr std::string_view kCutMark = "~"sv;
  TextField line(kOpening);
  if (kOpening.size() + file_name.length() + ending.length() <= room) {
    line.append(file_name.view());
  } else if (kOpening.size() + 1 + kCutMark.size() + ending.length() <= room) {
    line.append(
        {file_name.view().data(), room - kOpening.size() - kCutMark.size() - ending.length()});
    line.append(kCutMark);
  } else {
    // The percentage alone, without the ": " that would lead to it.
    return ending.part(3, ending.length());
  }
  line.append(ending.view());
  return line;
}

void ProgressLine::show(int passes) {
  const int percent = passes * 100 / DriveFileWriter::kOuterPasses;
  if (percent == shown_percent_) {
    return;
  }
  const TextField line = line_for(file_name_, percent, console_.passing_room());
  // What the screen already shows of the line is not drawn again.
  std::size_t unchanged = 0;
  while (unchanged < line.length() && unchanged < shown_.length() &&
         line[unchanged] == shown_[unchanged]) {
    ++unchanged;
  }
  console_.show_passing(line.view(), unchanged);
  shown_percent_ = percent;
  shown_ = line;
}

}  // namespace mkdrive
