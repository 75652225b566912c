#include "app/drive_file_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "fake_file_system.h"

namespace mkdrive {
namespace {

using testing::FakeFileSystem;

constexpr long kRecordsPerMiB = 16384;
constexpr std::size_t kMiB = 1048576;

// Byte i is the digit for (i mod 64) mod 10 + 1, with 10 as "0", except every 64th, which is 0.
std::string expected_drive(std::size_t mebibytes) {
  std::string bytes(mebibytes * kMiB, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::size_t in_record = i % 64;
    bytes[i] = in_record == 63 ? '\0' : static_cast<char>('0' + (in_record % 10 + 1) % 10);
  }
  return bytes;
}

// Records what it hears and asks the fill to stop once stop_at blocks are written.
class BlockRecorder final : public FillObserver {
 public:
  explicit BlockRecorder(long stop_at = -1) : stop_at_(stop_at) {}
  bool go_on_after(std::uint32_t blocks) override {
    reported.push_back(blocks);
    return static_cast<long>(blocks) != stop_at_;
  }
  std::vector<long> reported;

 private:
  long stop_at_;
};

TEST(DriveFileWriterTest, FillsSizeMebibytesOfRecordsOneWriteEach) {
  for (const std::int16_t size : {std::int16_t{1}, std::int16_t{3}}) {
    FakeFileSystem files;
    DriveFileWriter writer(files);
    BlockRecorder observer;
    const MakeAnswer answer = writer.make(TextField("work.adf"), size, observer);
    EXPECT_EQ(answer.outcome, MakeOutcome::kDone);
    EXPECT_EQ(answer.error, 0);
    EXPECT_EQ(files.files["work.adf"], expected_drive(static_cast<std::size_t>(size)));
    EXPECT_EQ(files.writes, size * kRecordsPerMiB);
    EXPECT_EQ(files.closes, 1);
    EXPECT_EQ(files.removes, 0);
    EXPECT_EQ(files.bad_calls, 0);
  }
}

// Every 64 blocks, from none to `last`.
std::vector<long> blocks_up_to(long last) {
  std::vector<long> blocks;
  for (long written = 0; written <= last; written += 64) {
    blocks.push_back(written);
  }
  return blocks;
}

struct ObservedFill {
  long failing_write;  // 0: none
  SystemError create_error;
  long last_reported;  // -1: nothing reported
};

class ObservedFillTest : public ::testing::TestWithParam<ObservedFill> {};

// The observer hears of the created file and then of every 64 blocks as they are written, and
// the fill itself is the same with it as without.
TEST_P(ObservedFillTest, ReportsEvery64BlocksWritten) {
  const ObservedFill& fill = GetParam();
  FakeFileSystem files;
  files.create_error = fill.create_error;
  files.failing_write = fill.failing_write;
  files.write_error = 28;
  BlockRecorder recorder;
  DriveFileWriter writer(files);
  const MakeAnswer answer = writer.make(TextField("a.adf"), 2, recorder);
  EXPECT_EQ(answer.outcome == MakeOutcome::kDone,
            fill.failing_write == 0 && fill.create_error == 0);
  EXPECT_EQ(recorder.reported, blocks_up_to(fill.last_reported));
  if (answer.outcome == MakeOutcome::kDone) {
    EXPECT_EQ(files.files["a.adf"], expected_drive(2));
  }
}

INSTANTIATE_TEST_SUITE_P(Fills, ObservedFillTest,
                         ::testing::Values(ObservedFill{0, 0, 2048}, ObservedFill{0, 3, -1},
                                           ObservedFill{1, 0, 0}, ObservedFill{1024, 0, 0},
                                           ObservedFill{1025, 0, 64},
                                           ObservedFill{2 * kRecordsPerMiB, 0, 1984}));

struct StoppedFill {
  const char* name;
  long stop_at;
  SystemError close_error;
  int files_left;
};

class StoppedFillTest : public ::testing::TestWithParam<StoppedFill> {};

// A stop asked for after any 64 blocks but the last fails the fill with nothing written after it,
// and the file is closed and deleted, unless the system refuses the close.
TEST_P(StoppedFillTest, StopsAtOnceAndTakesTheFileBack) {
  const StoppedFill& fill = GetParam();
  FakeFileSystem files;
  files.close_error = fill.close_error;
  BlockRecorder recorder(fill.stop_at);
  DriveFileWriter writer(files);
  const MakeAnswer answer = writer.make(TextField("a.adf"), 2, recorder);
  EXPECT_EQ(answer.outcome, MakeOutcome::kStopped);
  EXPECT_EQ(answer.error, 0);
  EXPECT_EQ(recorder.reported, blocks_up_to(fill.stop_at));
  EXPECT_EQ(files.writes, fill.stop_at * 16);
  EXPECT_EQ(files.closes, 1);
  EXPECT_EQ(files.files.size(), static_cast<std::size_t>(fill.files_left));
  EXPECT_EQ(files.bad_calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedFillTest,
                         ::testing::Values(StoppedFill{"AtTheStart", 0, 0, 0},
                                           StoppedFill{"Midway", 1024, 0, 0},
                                           StoppedFill{"BeforeTheLast64Blocks", 1984, 0, 0},
                                           StoppedFill{"WithARefusedClose", 1024, 5, 1}),
                         testing::CaseName());

// Once the last record is written the file is whole: a stop asked for then is not taken, and
// the file is closed and kept.
TEST(DriveFileWriterTest, StopAfterTheLastBlockKeepsTheWholeFile) {
  FakeFileSystem files;
  BlockRecorder recorder(2048);
  DriveFileWriter writer(files);
  const MakeAnswer answer = writer.make(TextField("a.adf"), 2, recorder);
  EXPECT_EQ(answer.outcome, MakeOutcome::kDone);
  EXPECT_EQ(recorder.reported, blocks_up_to(2048));
  EXPECT_EQ(files.closes, 1);
  EXPECT_EQ(files.removes, 0);
  EXPECT_EQ(files.files["a.adf"], expected_drive(2));
}

TEST(DriveFileWriterTest, RefusedCreateFailsWithItsErrorAndTouchesNothingElse) {
  FakeFileSystem files;
  files.create_error = 3;
  DriveFileWriter writer(files);
  BlockRecorder observer;
  const MakeAnswer answer = writer.make(TextField("nodir/a.adf"), 2, observer);
  EXPECT_EQ(answer.outcome, MakeOutcome::kFailed);
  EXPECT_EQ(answer.error, 3);
  EXPECT_EQ(files.writes, 0);
  EXPECT_EQ(files.closes, 0);
  EXPECT_EQ(files.removes, 0);
}

struct WriteFault {
  long failing_write;
  SystemError error;  // 0: a short write of short_count bytes
  std::uint16_t short_count;
  SystemError expected_error;  // the system's whole code; 0 for a short write
};

void PrintTo(const WriteFault& fault, std::ostream* out) {
  *out << "write " << fault.failing_write;
  if (fault.error != 0) {
    *out << " refused with " << fault.error;
  } else {
    *out << " short";
  }
}

class FailedWriteTest : public ::testing::TestWithParam<WriteFault> {};

// Any write that fails or comes back short ends the fill, even one that a later write of the
// same block would not repeat; the partly written file is closed and deleted.
TEST_P(FailedWriteTest, EndsTheFillAndDeletesTheFile) {
  const WriteFault& fault = GetParam();
  FakeFileSystem files;
  files.failing_write = fault.failing_write;
  files.write_error = fault.error;
  files.short_count = fault.short_count;
  DriveFileWriter writer(files);
  BlockRecorder observer;
  const MakeAnswer answer = writer.make(TextField("a.adf"), 2, observer);
  EXPECT_EQ(answer.outcome, MakeOutcome::kFailed);
  EXPECT_EQ(answer.error, fault.expected_error);
  EXPECT_EQ(files.writes, fault.failing_write);
  EXPECT_EQ(files.closes, 1);
  EXPECT_EQ(files.removes, 1);
  EXPECT_FALSE(files.exists("a.adf"));
  EXPECT_EQ(files.bad_calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedWriteTest,
                         ::testing::Values(WriteFault{1, 28, 0, 28}, WriteFault{5, 5, 0, 5},
                                           WriteFault{16, 28, 0, 28}, WriteFault{17, 0, 0, 0},
                                           WriteFault{20000, 0, 63, 0},
                                           WriteFault{2 * kRecordsPerMiB, 27, 0, 27},
                                           WriteFault{2 * kRecordsPerMiB, 0, 1, 0},
                                           // A code wider than a byte goes whole.
                                           WriteFault{3, 1392, 0, 1392}));

struct RefusedClose {
  const char* name;
  long failing_write;  // 0: the fill was complete
  SystemError expected_error;
  std::size_t bytes_left;
};

void PrintTo(const RefusedClose& c, std::ostream* out) {
  *out << c.name;
}

class RefusedCloseTest : public ::testing::TestWithParam<RefusedClose> {};

// A file that could not be closed is not deleted: it stays as the system has it, and make
// answers failed, with the first failure's error.
TEST_P(RefusedCloseTest, FailsAndLeavesTheFile) {
  const RefusedClose& c = GetParam();
  FakeFileSystem files;
  files.failing_write = c.failing_write;
  files.write_error = 28;
  files.close_error = 5;
  DriveFileWriter writer(files);
  BlockRecorder observer;
  const MakeAnswer answer = writer.make(TextField("a.adf"), 1, observer);
  EXPECT_EQ(answer.outcome, MakeOutcome::kFailed);
  EXPECT_EQ(answer.error, c.expected_error);
  EXPECT_EQ(files.closes, 1);
  EXPECT_EQ(files.removes, 0);
  ASSERT_TRUE(files.exists("a.adf"));
  EXPECT_EQ(files.files["a.adf"].size(), c.bytes_left);
}

INSTANTIATE_TEST_SUITE_P(Closes, RefusedCloseTest,
                         ::testing::Values(RefusedClose{"after a failed write", 100, 28, 99 * 64},
                                           RefusedClose{"after a complete fill", 0, 5, kMiB}));

TEST(FileChannelTest, RefusesWritesAndClosesWithoutAnOpenFile) {
  FakeFileSystem files;
  FileChannel channel(files);
  channel.write_text(TextField("x"), 1);
  EXPECT_EQ(channel.status(), kStatusNotWritable);
  EXPECT_EQ(channel.system_error(), 0);
  channel.close_file();
  EXPECT_EQ(channel.status(), kStatusNoFileOpen);
  EXPECT_EQ(channel.system_error(), 0);
  EXPECT_EQ(files.writes + files.closes, 0);

  channel.create_file(TextField("a.adf"));
  EXPECT_EQ(channel.status(), kStatusOk);
  channel.write_text(TextField("xy"), 1);
  EXPECT_EQ(files.files["a.adf"], std::string("xy\0", 3));
  channel.close_file();
  EXPECT_EQ(channel.status(), kStatusOk);
  channel.write_text(TextField("x"), 1);
  EXPECT_EQ(channel.status(), kStatusNotWritable);
  EXPECT_EQ(files.writes, 1);
}

struct RepeatedWrite {
  const char* name;
  std::uint16_t times;
  long failing_write;   // 0: none
  SystemError error;    // 0: a short write
  std::uint16_t count;  // what the failing write answers as its count
  long writes;
  FileStatus status;
};

class RepeatedWriteTest : public ::testing::TestWithParam<RepeatedWrite> {};

// A text written many times over is one system write each time, up to the first that fails,
// which leaves its status; nothing is written after it.
TEST_P(RepeatedWriteTest, WritesEachTimeUpToTheFirstFailure) {
  const RepeatedWrite& write = GetParam();
  FakeFileSystem files;
  files.failing_write = write.failing_write;
  files.write_error = write.error;
  files.short_count = write.count;
  FileChannel channel(files);
  channel.create_file(TextField("a.adf"));
  channel.write_text(TextField("xy"), write.times);
  EXPECT_EQ(files.writes, write.writes);
  EXPECT_EQ(channel.status(), write.status);
  EXPECT_EQ(channel.system_error(), write.status == kStatusOk ? 0 : write.error);
  std::string expected;
  for (long record = 1; record <= write.writes; ++record) {
    if (record != write.failing_write) {
      expected.append("xy\0", 3);
    } else if (write.error == 0) {
      expected.append("xy\0", write.count);
    }
  }
  EXPECT_EQ(files.files["a.adf"], expected);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, RepeatedWriteTest,
    ::testing::Values(RepeatedWrite{"NoTimes", 0, 0, 0, 0, 0, kStatusOk},
                      RepeatedWrite{"Once", 1, 0, 0, 0, 1, kStatusOk},
                      RepeatedWrite{"AllTimes", 1024, 0, 0, 0, 1024, kStatusOk},
                      RepeatedWrite{"RefusedFirst", 5, 1, 28, 0, 1, 28},
                      RepeatedWrite{"RefusedMidway", 5, 2, 5, 0, 2, 5},
                      RepeatedWrite{"RefusedAnsweringAWholeCount", 5, 2, 5, 3, 2, 5},
                      RepeatedWrite{"ShortMidway", 5, 3, 0, 1, 3, kStatusShortWrite},
                      RepeatedWrite{"NothingTakenMidway", 5, 3, 0, 0, 3, kStatusShortWrite},
                      RepeatedWrite{"RefusedLast", 5, 5, 28, 0, 5, 28},
                      RepeatedWrite{"RefusedAfterTheLast", 5, 6, 28, 0, 5, kStatusOk}),
    testing::CaseName());

TEST(FileChannelTest, KeepsTheSystemsWholeCodeBesideTheStatus) {
  FakeFileSystem files;
  files.create_error = 0x105;
  FileChannel channel(files);
  channel.create_file(TextField("a.adf"));
  EXPECT_EQ(channel.status(), 5);
  EXPECT_EQ(channel.system_error(), 0x105);
  files.create_error = 0;
  channel.create_file(TextField("a.adf"));
  EXPECT_EQ(channel.status(), kStatusOk);
  EXPECT_EQ(channel.system_error(), 0);
  files.remove_error = 1392;
  channel.close_file();
  channel.delete_file(TextField("a.adf"));
  EXPECT_EQ(channel.status(), 0x70);
  EXPECT_EQ(channel.system_error(), 1392);
}

// The status keeps a code's low byte, but never 0, which would read as success.
TEST(FileStatusTest, KeepsTheLowByteButNeverZero) {
  EXPECT_EQ(status_of(28), 28);
  EXPECT_EQ(status_of(1392), 0x70);
  EXPECT_EQ(status_of(256), 1);
  EXPECT_EQ(status_of(0x1FF), 255);
}

}  // namespace
}  // namespace mkdrive
