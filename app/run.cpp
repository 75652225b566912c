#include "app/run.h"

#include "app/command_line.h"
#include "app/drive_file_writer.h"
#include "app/messages.h"
#include "app/progress_line.h"
#include "app/text_field.h"
#include "console/console_writer.h"

namespace mkdrive {

namespace {

void show_line(ConsoleWriter& console, std::string_view text) {
  console.show_text(text);
  console.end_line();
}

std::string_view reason_for(const MakeAnswer& answer, FileSystem& files,
                            Interruption& interruption) {
  if (answer.outcome == MakeOutcome::kStopped) {
    return interruption.describe();
  }
  // The system's words for the code that the failing call gave. The one status of the
  // channel's own that can end a fill is a write taken in part; it never reaches the system.
  return answer.error != 0 ? files.describe(answer.error) : kDiskFull;
}

// Shows how far the fill has come and lets it go on until the user interrupts the run.
class WatchedFill final : public FillObserver {
 public:
  WatchedFill(ProgressLine& progress, Interruption& interruption)
      : progress_(progress), interruption_(interruption) {}

  bool go_on_after(std::uint32_t blocks) override {
    progress_.show(blocks);
    return !interruption_.requested();
  }

 private:
  ProgressLine& progress_;
  Interruption& interruption_;
};

}  // namespace

int run_mkdrive(std::string_view command_tail, TextScreen& screen, FileSystem& files,
                Interruption& interruption, Clock& clock) {
  ConsoleWriter console(screen);
  console.start_cursor();
  for (std::string_view line : kBanner) {
    show_line(console, line);
  }
  const TextField command_text(command_tail);

  SplitCommand command = split_command_text(command_text);
  // Never a file other than the one typed: not where the 80-character cut of the command text
  // drops some of it, nor where the file name's cut would drop some of ".adf", nor without a
  // name at all.
  constexpr std::string_view kExtension = ".adf"sv;
  const bool whole_tail =
      command_tail.size() <= TextField::kCapacity || command_text.length() < TextField::kCapacity;
  const std::size_t name_length = command.name_text.length();
  const bool name_fits =
      name_length != 0 && name_length <= TextField::kCapacity - kExtension.size();
  const std::int16_t size_number =
      command.has_parts && whole_tail && name_fits ? parse_size(command.size_text) : 0;
  if (size_number < 1) {
    show_line(console, kUsageLine);
    return kExitUsage;
  }

  // Interrupted before the file exists: nothing to take back and nothing to report.
  if (interruption.requested()) {
    return kExitNotMade;
  }

  // The name text becomes the file name.
  TextField& file_name = command.name_text;
  file_name.append(kExtension);
  DriveFileWriter writer(files);
  ProgressLine progress(console, file_name, size_number, clock);
  WatchedFill fill(progress, interruption);
  const MakeAnswer answer = writer.make(file_name, size_number, fill);
  progress.clear();
  if (answer.outcome != MakeOutcome::kDone) {
    show_line(console, failure_line(file_name, reason_for(answer, files, interruption)).view());
    return kExitNotMade;
  }
  show_line(console, report_line(file_name, command.size_text).view());
  return kExitMade;
}

}  // namespace mkdrive
