/*
 * Checks the output of a screen that writes plain lines, from single glyphs up to a whole run. The
 * glyph tests turn bytes into UTF-8 and scan the table for control codes. The screen tests send
 * text through ConsoleWriter or run_mkdrive into a PlainLineScreen, whose bytes collect in a
 * StringOutput and are compared as one string.
 */
#include "platform/shared/plain_line_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "app/run.h"
#include "console/console_writer.h"
#include "fake_clock.h"
#include "fake_file_system.h"
#include "fake_interruption.h"

namespace mkdrive {
namespace {

class StringOutput final : public ByteOutput {
 public:
  // Appending keeps the comparison independent of how the output is split into calls.
  void put(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

std::string glyph(std::uint8_t byte) {
  char out[kMaxGlyphBytes];
  return {out, encode_glyph_utf8(byte, out)};
}

TEST(Cp437GlyphsTest, ShowsBytesAsThePcScreenDoes) {
  EXPECT_EQ(glyph('A'), "A");
  EXPECT_EQ(glyph(' '), " ");
  EXPECT_EQ(glyph(0x01), "☺");
  EXPECT_EQ(glyph(0x09), "○");
  EXPECT_EQ(glyph(0x0A), "◙");
  EXPECT_EQ(glyph(0x1B), "←");
  EXPECT_EQ(glyph(0x7F), "⌂");
  EXPECT_EQ(glyph(0x80), "Ç");
  EXPECT_EQ(glyph(0xB3), "│");
  EXPECT_EQ(glyph(0xE1), "ß");
  EXPECT_EQ(glyph(0xFF), "\u00A0");
}

TEST(Cp437GlyphsTest, NoByteReachesTheTerminalAsAControlCode) {
  for (int byte = 0; byte < 256; ++byte) {
    const char16_t c = kCp437Glyphs[static_cast<std::size_t>(byte)];
    // Rules out the C0 codes, DEL and the C1 codes up to 0x9F; 0xA0, the glyph of byte 0xFF,
    // passes.
    EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << "byte " << byte;
  }
}

TEST(PlainLineScreenTest, WritesLinesWithABreakAtEachEndAndEachWrap) {
  StringOutput out;
  PlainLineScreen screen(out);
  ConsoleWriter console(screen);
  console.start_cursor();
  for (int line = 0; line < 30; ++line) {
    console.show_text("line");
    console.end_line();
  }
  console.show_text(std::string(85, 'x'));
  console.end_line();
  console.show_text(std::string(80, 'y'));
  console.end_line();
  console.show_text("\x01\t");
  console.end_line();

  std::string expected;
  for (int line = 0; line < 30; ++line) {
    expected += "line\n";
  }
  // The 85 letters break after 80 and leave 5 for the next line. Exactly 80 also wrap, so ending
  // that line adds an empty one.
  expected += std::string(80, 'x') + "\nxxxxx\n" + std::string(80, 'y') + "\n\n☺○\n";
  EXPECT_EQ(out.text, expected);
}

TEST(PlainLineScreenTest, RunCarriesNoProgress) {
  StringOutput out;
  PlainLineScreen screen(out);
  testing::FakeFileSystem files;
  testing::FakeInterruption never;
  testing::FakeClock still;
  ASSERT_EQ(run_mkdrive(" work 1", screen, files, never, still), 0);
  EXPECT_EQ(out.text,
            "\n\nMake a hard driver file for Korvan 1.0\n"
            "Copyright (C) 2026 the mkdrive authors. MIT License.\n"
            "I have creat hard driver file work.adf with 1 Mega byte in.\n");
}

}  // namespace
}  // namespace mkdrive
