#include "app/run.h"

#include <gtest/gtest.h>

#include <string>

#include "case_name.h"
#include "fake_clock.h"
#include "fake_file_system.h"
#include "fake_interruption.h"
#include "fake_text_screen.h"

namespace mkdrive {
namespace {

using testing::FakeClock;
using testing::FakeFileSystem;
using testing::FakeInterruption;
using testing::FakeTextScreen;

const std::string kUsage = "You must have type the name of the harddriver file and the size in Mb";

// A run of the tool on fakes; the file system may be set up to refuse what a test needs.
struct ToolRun {
  FakeTextScreen screen;
  FakeFileSystem files;
  int exit_code = -1;

  explicit ToolRun(std::string_view tail, CursorPosition start = {},
                   void (*set_up)(FakeFileSystem&) = nullptr)
      : screen({80, 25}, start) {
    if (set_up != nullptr) {
      set_up(files);
    }
    FakeInterruption never;
    FakeClock still;
    exit_code = run_mkdrive(tail, screen, files, never, still);
  }
};

void expect_banner(const FakeTextScreen& screen) {
  EXPECT_EQ(screen.row(0), "");
  EXPECT_EQ(screen.row(1), "");
  EXPECT_EQ(screen.row(2), "Make a hard driver file for Korvan 1.0");
  EXPECT_EQ(screen.row(3), "Copyright (C) 2026 the mkdrive authors. MIT License.");
}

std::string report(const std::string& file_name, const std::string& size_text) {
  return "I have creat hard driver file " + file_name + " with " + size_text + " Mega byte in.";
}

struct TailCase {
  const char* name;
  std::string tail;
  int exit_code;
  std::string file;  // empty: no file is made
  std::size_t mebibytes;
  std::string line;  // on row 4, after the banner
  CursorPosition cursor = {0, 5};
};

void PrintTo(const TailCase& c, std::ostream* out) {
  *out << c.name;
}

class TailTest : public ::testing::TestWithParam<TailCase> {};

// What a command tail makes and shows: the file of the name and size typed, or none at all
// where some of what was typed would be lost.
TEST_P(TailTest, MakesTheFileTypedOrNone) {
  const TailCase& c = GetParam();
  ToolRun run(c.tail);
  EXPECT_EQ(run.exit_code, c.exit_code);
  expect_banner(run.screen);
  EXPECT_EQ(run.screen.row(4), c.line);
  EXPECT_EQ(run.screen.row(5), "");
  EXPECT_EQ(run.screen.cursor(), c.cursor);
  if (c.file.empty()) {
    EXPECT_EQ(run.files.creates, 0);
  } else {
    EXPECT_EQ(run.files.files.size(), 1u);
    EXPECT_EQ(run.files.files[c.file].size(), c.mebibytes * 1048576u);
  }
}

const std::string k40(40, 'm');
const std::string k50(50, 'n');
const std::string k75(75, 'n');
const std::string k76(76, 'n');
const std::string k77(77, 'n');

INSTANTIATE_TEST_SUITE_P(
    Tails, TailTest,
    ::testing::Values(
        TailCase{"NameAndSize", " work 10", 0, "work.adf", 10, report("work.adf", "10")},
        TailCase{"SizeAsTyped", " old.adf 0002", 0, "old.adf.adf", 2,
                 report("old.adf.adf", "0002")},
        // The first character goes, whatever it is.
        TailCase{"NoLeadingBlank", "work 1", 0, "ork.adf", 1, report("ork.adf", "1")},
        // A zero byte ends the command text where it stands.
        TailCase{"ZeroByteEndsTheText", std::string(" w 1\0 2", 7), 0, "w.adf", 1,
                 report("w.adf", "1")},
        TailCase{"EmptyName", "  1", 2, "", 0, kUsage},
        // 80 characters of file name: the report keeps the first 50 of them, 80 characters
        // that wrap and leave an empty row.
        TailCase{"LongestName",
                 " " + k76 + " 1",
                 0,
                 k76 + ".adf",
                 1,
                 "I have creat hard driver file " + k50,
                 {0, 6}},
        // A tail of exactly 80 characters is taken whole.
        TailCase{"EightyCharacterTail",
                 " " + k75 + " 12",
                 0,
                 k75 + ".adf",
                 12,
                 "I have creat hard driver file " + k50,
                 {0, 6}},
        // The file name's cut would drop the "f" of ".adf".
        TailCase{"NameThatLosesTheExtension", " " + k77 + " 1", 2, "", 0, kUsage},
        // The 80-character cut would drop the size's last digit: 10 MiB for 100 typed.
        TailCase{"SizeCutAtEighty", " " + k76 + " 100", 2, "", 0, kUsage},
        TailCase{"NameAndSizeCutAtEighty", " " + k77 + " 12", 2, "", 0, kUsage},
        TailCase{"NameBeyondEighty", " " + std::string(90, 'n') + " 1", 2, "", 0, kUsage},
        // 30 + 44 + 6 = 80 characters: the size and " Mega byte in." are cut off.
        TailCase{"ReportCutAfterWith",
                 " " + k40 + " 1",
                 0,
                 k40 + ".adf",
                 1,
                 "I have creat hard driver file " + k40 + ".adf with",
                 {0, 6}}),
    testing::CaseName());

class UsageTest : public ::testing::TestWithParam<std::string> {};

TEST_P(UsageTest, ShowsTheUsageLineAndTouchesNoFile) {
  ToolRun run(GetParam());
  EXPECT_EQ(run.exit_code, 2);
  expect_banner(run.screen);
  EXPECT_EQ(run.screen.row(4), kUsage);
  EXPECT_EQ(run.screen.row(5), "");
  EXPECT_EQ(run.files.creates, 0);
}

INSTANTIATE_TEST_SUITE_P(BadTails, UsageTest,
                         ::testing::Values("", " ", " work  10", " work 10 ", " a b c", " work",
                                           " 20", " work ", " disk 0", " disk -3", " disk abc",
                                           " disk 32768", std::string(" w\0 1", 5)));

struct FailureCase {
  const char* name;
  std::string tail;
  void (*set_up)(FakeFileSystem&);
  std::string line;
  std::uint8_t rows_taken = 1;  // an 80-character line wraps and leaves an empty row
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

// Every failure shows why, exits 1 and leaves nothing that the run made.
TEST_P(FailureTest, ShowsWhyAndLeavesNothing) {
  const FailureCase& c = GetParam();
  ToolRun run(c.tail, {}, c.set_up);
  EXPECT_EQ(run.exit_code, 1);
  expect_banner(run.screen);
  EXPECT_EQ(run.screen.row(4), c.line);
  EXPECT_EQ(run.screen.row(5), "");
  EXPECT_EQ(run.screen.cursor(), (CursorPosition{0, static_cast<std::uint8_t>(4 + c.rows_taken)}));
  EXPECT_TRUE(run.files.files.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureTest,
    ::testing::Values(FailureCase{"refused create", " nodir/x 1",
                                  [](FakeFileSystem& f) { f.create_error = 2; },
                                  "Could not make nodir/x.adf: system error 2"},
                      FailureCase{"refused write", " full 1",
                                  [](FakeFileSystem& f) {
                                    f.failing_write = 9;
                                    f.write_error = 28;
                                  },
                                  "Could not make full.adf: system error 28"},
                      FailureCase{"short write", " full 1",
                                  [](FakeFileSystem& f) {
                                    f.failing_write = 7;
                                    f.short_count = 10;
                                  },
                                  "Could not make full.adf: Disk full"},
                      FailureCase{"line cut at 80 characters", " " + std::string(70, 'f') + " 1",
                                  [](FakeFileSystem& f) { f.create_error = 13; },
                                  "Could not make " + std::string(65, 'f'), 2}),
    testing::CaseName());

// Every failure of every call of a run of 1 MiB, as the fake file system can give it: the call,
// how it fails (refused or taken in part; once, or from that call on), and what the run then
// shows, returns and leaves. The create, the close and the delete come once in a run, so once
// and from then on are the same for them.
struct Fault {
  const char* name;
  void (*set_up)(FakeFileSystem&);
  std::string line;
  int exit_code;
  std::size_t bytes_left;  // kNothingLeft: no file is left
};

constexpr std::size_t kNothingLeft = ~std::size_t{0};
constexpr long kLastWrite = 16384;

void PrintTo(const Fault& fault, std::ostream* out) {
  *out << fault.name;
}

// Byte i of a drive file is the digit for (i mod 64) mod 10 + 1, with 10 as "0", but every
// 64th, which is 0.
std::string drive_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) {
    bytes[i] = i % 64 == 63 ? '\0' : static_cast<char>('0' + (i % 64 % 10 + 1) % 10);
  }
  return bytes;
}

class FaultSweepTest : public ::testing::TestWithParam<Fault> {};

TEST_P(FaultSweepTest, ShowsOneEndingAndLeavesWhatTheReadmeSays) {
  const Fault& fault = GetParam();
  ToolRun run(" s 1", {}, fault.set_up);
  EXPECT_EQ(run.exit_code, fault.exit_code);
  expect_banner(run.screen);
  EXPECT_EQ(run.screen.row(4), fault.line);
  EXPECT_EQ(run.screen.row(5), "");
  EXPECT_EQ(run.screen.cursor(), (CursorPosition{0, 5}));
  EXPECT_EQ(run.files.bad_calls, 0);
  if (fault.bytes_left == kNothingLeft) {
    EXPECT_TRUE(run.files.files.empty());
  } else {
    ASSERT_EQ(run.files.files.size(), 1u);
    EXPECT_EQ(run.files.files["s.adf"], drive_bytes(fault.bytes_left));
  }
}

template <long kWrite, SystemError kError, bool kFromThenOn>
void write_refused(FakeFileSystem& files) {
  files.failing_write = kWrite;
  files.write_error = kError;
  files.every_write_after = kFromThenOn;
}

template <long kWrite, std::uint16_t kTaken, bool kFromThenOn>
void write_short(FakeFileSystem& files) {
  files.failing_write = kWrite;
  files.short_count = kTaken;
  files.every_write_after = kFromThenOn;
}

const std::string kRefused = "Could not make s.adf: system error 28";
const std::string kFull = "Could not make s.adf: Disk full";
const std::string kMade = "I have creat hard driver file s.adf with 1 Mega byte in.";

INSTANTIATE_TEST_SUITE_P(Calls, FaultSweepTest,
                         ::testing::Values(Fault{"CreateRefused",
                                                 [](FakeFileSystem& f) { f.create_error = 2; },
                                                 "Could not make s.adf: system error 2", 1,
                                                 kNothingLeft},
                                           Fault{"FirstWriteRefusedOnce",
                                                 write_refused<1, 28, false>, kRefused, 1,
                                                 kNothingLeft},
                                           Fault{"FirstWriteRefusedFromThenOn",
                                                 write_refused<1, 28, true>, kRefused, 1,
                                                 kNothingLeft},
                                           Fault{"FirstWriteShortOnce", write_short<1, 10, false>,
                                                 kFull, 1, kNothingLeft},
                                           Fault{"FirstWriteShortFromThenOn",
                                                 write_short<1, 10, true>, kFull, 1, kNothingLeft},
                                           Fault{"FirstWriteTakesNothing", write_short<1, 0, true>,
                                                 kFull, 1, kNothingLeft},
                                           Fault{"WriteInsideABlockRefusedOnce",
                                                 write_refused<7, 28, false>, kRefused, 1,
                                                 kNothingLeft},
                                           Fault{"WriteInsideABlockRefusedFromThenOn",
                                                 write_refused<7, 28, true>, kRefused, 1,
                                                 kNothingLeft},
                                           Fault{"WriteInsideABlockShortOnce",
                                                 write_short<7, 10, false>, kFull, 1, kNothingLeft},
                                           Fault{"WriteInsideABlockShortFromThenOn",
                                                 write_short<7, 10, true>, kFull, 1, kNothingLeft},
                                           Fault{"SixteenthWriteRefusedOnce",
                                                 write_refused<16, 28, false>, kRefused, 1,
                                                 kNothingLeft},
                                           Fault{"SixteenthWriteRefusedFromThenOn",
                                                 write_refused<16, 28, true>, kRefused, 1,
                                                 kNothingLeft},
                                           Fault{"SixteenthWriteShortOnce",
                                                 write_short<16, 63, false>, kFull, 1,
                                                 kNothingLeft},
                                           Fault{"SixteenthWriteShortFromThenOn",
                                                 write_short<16, 63, true>, kFull, 1, kNothingLeft},
                                           Fault{"LastWriteRefusedOnce",
                                                 write_refused<kLastWrite, 28, false>, kRefused, 1,
                                                 kNothingLeft},
                                           Fault{"LastWriteRefusedFromThenOn",
                                                 write_refused<kLastWrite, 28, true>, kRefused, 1,
                                                 kNothingLeft},
                                           Fault{"LastWriteShortOnce",
                                                 write_short<kLastWrite, 54, false>, kFull, 1,
                                                 kNothingLeft},
                                           Fault{"LastWriteShortFromThenOn",
                                                 write_short<kLastWrite, 54, true>, kFull, 1,
                                                 kNothingLeft},
                                           // The whole code of the failing call, wider than a byte,
                                           // reaches the words for it.
                                           Fault{"WriteRefusedWithAWideCode",
                                                 write_refused<7, 1392, false>,
                                                 "Could not make s.adf: system error 1392", 1,
                                                 kNothingLeft},
                                           Fault{"WriteRefusedWithACodeWhoseLowByteIsZero",
                                                 write_refused<7, 256, false>,
                                                 "Could not make s.adf: system error 256", 1,
                                                 kNothingLeft},
                                           // A close refused after a whole fill: the file stays,
                                           // whole.
                                           Fault{"CloseRefused",
                                                 [](FakeFileSystem& f) { f.close_error = 5; },
                                                 "Could not make s.adf: system error 5", 1,
                                                 1048576},
                                           // A close refused after a failed write: the file stays
                                           // as far as it was written, and the line gives the
                                           // write's reason.
                                           Fault{"CloseRefusedAfterARefusedWrite",
                                                 [](FakeFileSystem& f) {
                                                   write_refused<7, 28, true>(f);
                                                   f.close_error = 5;
                                                 },
                                                 kRefused, 1, 6 * 64},
                                           Fault{"CloseRefusedAfterAShortWrite",
                                                 [](FakeFileSystem& f) {
                                                   write_short<7, 10, false>(f);
                                                   f.close_error = 5;
                                                 },
                                                 kFull, 1, 6 * 64 + 10},
                                           // A delete refused: the file stays as far as it was
                                           // written, and the line gives the write's reason.
                                           Fault{"DeleteRefusedAfterARefusedWrite",
                                                 [](FakeFileSystem& f) {
                                                   write_refused<kLastWrite, 28, false>(f);
                                                   f.remove_error = 13;
                                                 },
                                                 kRefused, 1, (kLastWrite - 1) * 64},
                                           Fault{"DeleteRefusedAfterAShortWrite",
                                                 [](FakeFileSystem& f) {
                                                   write_short<16, 0, true>(f);
                                                   f.remove_error = 13;
                                                 },
                                                 kFull, 1, 15 * 64},
                                           // Without a failure nothing is deleted, so a delete that
                                           // would be refused changes nothing.
                                           Fault{"DeleteWouldBeRefused",
                                                 [](FakeFileSystem& f) { f.remove_error = 13; },
                                                 kMade, 0, 1048576}),
                         testing::CaseName());

TEST(RunTest, StartsAtTheCursorAndScrollsFromTheBottomRow) {
  // The first banner line is empty, so what stands left of the cursor stays as it was.
  FakeTextScreen screen({80, 25}, {40, 10});
  screen.fill_row(10, std::string(39, '>') + " ");
  FakeFileSystem files;
  FakeInterruption never;
  FakeClock still;
  ASSERT_EQ(run_mkdrive(" work 1", screen, files, never, still), 0);
  EXPECT_EQ(screen.row(10), std::string(39, '>'));
  EXPECT_EQ(screen.row(11), "");
  ToolRun middle(" work 1", {40, 10});
  EXPECT_EQ(middle.screen.row(12), "Make a hard driver file for Korvan 1.0");
  EXPECT_EQ(middle.screen.row(14), "I have creat hard driver file work.adf with 1 Mega byte in.");
  EXPECT_EQ(middle.screen.cursor(), (CursorPosition{0, 15}));

  ToolRun bottom(" work 1", {0, 24});
  EXPECT_EQ(bottom.screen.scrolls, 5);
  EXPECT_EQ(bottom.screen.row(21), "Make a hard driver file for Korvan 1.0");
  EXPECT_EQ(bottom.screen.row(23), "I have creat hard driver file work.adf with 1 Mega byte in.");
  EXPECT_EQ(bottom.screen.cursor(), (CursorPosition{0, 24}));
}

struct InterruptedRun {
  FakeTextScreen screen{{80, 25}, {}};
  FakeFileSystem files;
  int exit_code;

  explicit InterruptedRun(int asks_before_set) {
    FakeInterruption interruption(asks_before_set);
    FakeClock still;
    exit_code = run_mkdrive(" work 1", screen, files, interruption, still);
  }
};

TEST(RunTest, InterruptedBeforeTheFillMakesNoFileAndShowsNothingMore) {
  InterruptedRun run(0);
  EXPECT_EQ(run.exit_code, 1);
  expect_banner(run.screen);
  EXPECT_EQ(run.screen.row(4), "");
  EXPECT_EQ(run.screen.cursor(), (CursorPosition{0, 4}));
  EXPECT_EQ(run.files.creates, 0);
}

TEST(RunTest, InterruptedFillTakesTheFileAndTheProgressBackAndSaysWhy) {
  // Asked once before the fill, then after every 64 KiB (1,024 records) of the 1 MiB: 6 stops
  // it after 5 times 64 KiB, 16 before the last 64 KiB.
  for (int asks : {1, 6, 16}) {
    InterruptedRun run(asks);
    EXPECT_EQ(run.exit_code, 1);
    expect_banner(run.screen);
    EXPECT_EQ(run.screen.row(4), "Could not make work.adf: Interrupt");
    EXPECT_EQ(run.screen.row(5), "");
    EXPECT_EQ(run.screen.cursor(), (CursorPosition{0, 5}));
    EXPECT_FALSE(run.files.exists("work.adf"));
    EXPECT_EQ(run.files.writes, (asks - 1) * 1024L);
  }
}

// Once the last record is written, an interruption takes nothing back: the file is whole, is
// closed and kept, and the report says so.
TEST(RunTest, InterruptedAfterTheLastWriteKeepsAndReportsTheFile) {
  InterruptedRun run(17);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.screen.row(4), "I have creat hard driver file work.adf with 1 Mega byte in.");
  EXPECT_EQ(run.screen.cursor(), (CursorPosition{0, 5}));
  EXPECT_EQ(run.files.files["work.adf"].size(), 1048576u);
  EXPECT_EQ(run.files.removes, 0);
}

}  // namespace
}  // namespace mkdrive
