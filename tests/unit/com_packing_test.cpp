#include "platform/dos/packing/com_packing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>

#include "case_name.h"

namespace mkdrive {
namespace {

constexpr std::size_t kImageAddress = 0x2000;

Bytes random_bytes(std::size_t count, unsigned seed) {
  std::mt19937 next(seed);
  Bytes bytes(count);
  for (auto& byte : bytes) {
    byte = static_cast<std::uint8_t>(next());
  }
  return bytes;
}

Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// A call of the 386's real mode as GCC makes it: 66h E8h and a displacement of 32 bits.
Bytes call(std::int32_t displacement) {
  const auto d = static_cast<std::uint32_t>(displacement);
  return {0x66,
          0xE8,
          static_cast<std::uint8_t>(d),
          static_cast<std::uint8_t>(d >> 8),
          static_cast<std::uint8_t>(d >> 16),
          static_cast<std::uint8_t>(d >> 24)};
}

struct PackingCase {
  std::string name;
  Bytes image;
  // At most this many bytes packed, where the image repeats itself.
  std::size_t most_packed;
};

void PrintTo(const PackingCase& c, std::ostream* out) {
  *out << c.name;
}

class PackingTest : public ::testing::TestWithParam<PackingCase> {};

// What the loader would unpack (as the model reads the packed bytes) is the image, byte for byte,
// and the repeats that the image holds are found.
TEST_P(PackingTest, UnpacksToTheImage) {
  const PackingCase& c = GetParam();
  const Bytes packed = pack(c.image, kImageAddress);
  Bytes unpacked;
  ASSERT_TRUE(unpack(packed, kImageAddress, unpacked));
  EXPECT_EQ(unpacked, c.image);
  EXPECT_LE(packed.size(), c.most_packed);
}

const Bytes kNoise = random_bytes(3000, 1);
const Bytes kSmallNoise = random_bytes(300, 2);

Bytes every_eighth_changed() {
  Bytes changed = kSmallNoise;
  for (std::size_t i = 7; i < changed.size(); i += 8) {
    changed[i] = static_cast<std::uint8_t>(~changed[i]);
  }
  return changed;
}

INSTANTIATE_TEST_SUITE_P(
    Images, PackingTest,
    ::testing::Values(PackingCase{"four_bytes", {1, 2, 3, 4}, 2 + 1 + 4},
                      // One long copy of the byte before it, overlapping what it writes.
                      PackingCase{"zeros", Bytes(600, 0), 12},
                      // Runs of literals far longer than any copy, with no repeat to find.
                      PackingCase{"noise", kNoise, 2 + 3000 + 20},
                      // The same bytes again from 3,000 back: an offset past the first 256.
                      PackingCase{"far_repeat", joined({kNoise, kNoise}), 2 + 3000 + 25},
                      // The same bytes again with every eighth changed: after each changed byte, a
                      // literal, the copy goes on from the same offset as a repeat of the last one.
                      PackingCase{"repeat_of_the_last_offset",
                                  joined({kSmallNoise, every_eighth_changed()}), 2 + 300 + 85},
                      // Calls at the start, overlapping one another, and at the end, where the last
                      // three bytes are no call the loader turns.
                      PackingCase{"calls",
                                  joined({call(-6),
                                          {0x66, 0x66, 0xE8, 0x66, 0xE8},
                                          kSmallNoise,
                                          call(4096),
                                          call(-1),
                                          kSmallNoise,
                                          {0x66, 0xE8, 0x12}}),
                                  2 + 340}),
    testing::CaseName());

// Calls to one function from all over the image differ in their displacements, but not in the
// target the packer turns them to: they pack to little more than one of them.
TEST(PackingTest, CallsOfOneTargetRepeat) {
  Bytes image = kSmallNoise;
  for (int i = 0; i < 200; ++i) {
    const Bytes next = call(-static_cast<std::int32_t>(image.size()) - 6);
    image.insert(image.end(), next.begin(), next.end());
  }
  const Bytes packed = pack(image, kImageAddress);
  Bytes unpacked;
  ASSERT_TRUE(unpack(packed, kImageAddress, unpacked));
  EXPECT_EQ(unpacked, image);
  EXPECT_LE(packed.size(), 2 + 300 + 20);
}

// The model reads the packed bytes as the loader does: packed bytes cut short, or a length that
// is not the image's, do not unpack to a whole image.
TEST(PackingTest, PackedBytesThatAreNotAWholeImageAreRefused) {
  const Bytes image = joined({kSmallNoise, kSmallNoise, {7, 7, 7}});
  const Bytes packed = pack(image, kImageAddress);
  Bytes unpacked;
  ASSERT_TRUE(unpack(packed, kImageAddress, unpacked));
  const Bytes cut(packed.begin(), packed.end() - 1);
  EXPECT_FALSE(unpack(cut, kImageAddress, unpacked));
  Bytes longer = packed;
  ++longer[0];
  EXPECT_FALSE(unpack(longer, kImageAddress, unpacked));
  Bytes shorter = packed;
  --shorter[0];
  EXPECT_FALSE(unpack(shorter, kImageAddress, unpacked));
}

}  // namespace
}  // namespace mkdrive
