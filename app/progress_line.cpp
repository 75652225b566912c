#include "app/progress_line.h"

namespace mkdrive {

namespace {

void append_two_digits(TextField& text, std::uint32_t value) {
  const char digits[] = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
  text.append({digits, 2});
}

// ", 4.6 MiB/s" below 10 MiB/s, else ", 46 MiB/s".
void append_rate(TextField& text, std::uint32_t tenths) {
  text.append(", "sv);
  if (tenths < 100) {
    text.append_decimal(tenths / 10);
    text.append("."sv);
    text.append_decimal(tenths % 10);
  } else {
    text.append_decimal((tenths + 5) / 10);
  }
  text.append(" MiB/s"sv);
}

// ", M:SS left", or ", H:MM:SS left" from an hour on.
void append_time_left(TextField& text, std::uint32_t seconds) {
  text.append(", "sv);
  const std::uint32_t minutes = seconds / 60;
  if (minutes >= 60) {
    text.append_decimal(minutes / 60);
    text.append(":"sv);
    append_two_digits(text, minutes % 60);
  } else {
    text.append_decimal(minutes);
  }
  text.append(":"sv);
  append_two_digits(text, seconds % 60);
  text.append(" left"sv);
}

}  // namespace

TextField ProgressLine::line_for(const TextField& file_name, unsigned percent,
                                 const FillEstimate& estimate, std::size_t room) {
  constexpr std::string_view kMaking = "Making "sv;
  constexpr std::string_view kAfterName = ": "sv;
  constexpr std::size_t kWords = kMaking.size() + kAfterName.size();
  // "P%", then what fits of the rate and the time left.
  TextField figures;
  figures.append_decimal(percent);
  figures.append("%"sv);
  const std::size_t percentage = figures.length();
  if (estimate.known) {
    TextField rate;
    append_rate(rate, estimate.tenths_of_mib_per_second);
    TextField time_left;
    append_time_left(time_left, estimate.seconds_left);
    if (kWords + file_name.length() + percentage + rate.length() + time_left.length() <= room) {
      figures.append(rate.view());
    }
    figures.append(time_left.view());
  }
  // What the words and the figures leave of the row for the name.
  const std::size_t around = kWords + figures.length();
  std::size_t shown = figures.length();
  TextField line;
  // Without room for a letter of the name and its cut mark, the figures stand alone, and on a
  // row too narrow for them all, the percentage.
  if (room >= around + 2) {
    line.append(kMaking);
    const std::size_t letters = room - around;
    if (file_name.length() <= letters) {
      line.append(file_name.view());
    } else {
      line.append({file_name.view().data(), letters - 1});
      line.append("~"sv);
    }
    line.append(kAfterName);
  } else if (shown > room) {
    shown = percentage;
  }
  line.append({figures.terminated(), shown});
  return line;
}

void ProgressLine::show(std::uint32_t blocks) {
  const bool estimated = rate_.measure(blocks);
  // In 32 bits: see blocks_of().
  const unsigned percent = blocks * 100 / rate_.drive_blocks();
  // A resize is followed at every look, not only when the line changes: the screen has cut or
  // rewrapped the line.
  if (percent == shown_percent_ && !estimated && !console_.follow_resize()) {
    return;
  }
  shown_percent_ = percent;
  console_.show_passing(
      line_for(file_name_, percent, rate_.estimate(), console_.passing_room()).view());
}

}  // namespace mkdrive
