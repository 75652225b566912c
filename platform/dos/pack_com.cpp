// Builds a .COM program from the loader and the program image: the loader's bytes, the image's
// length as a little-endian word, then the image packed as the loader unpacks it. Runs on the
// build machine.
//
//   pack_com LOADER IMAGE IMAGE_ADDRESS OUT
//
// Packed, the image is items in groups of eight, each group after a byte of flags, lowest bit
// first: 1 for a byte as it is, 0 for a little-endian word that repeats bytes already unpacked,
// its low 12 bits saying how far back they begin (1 to 4,095) and its high 4 bits how many there
// are, less 3 (3 to 18).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kFarthest = 4095;
constexpr std::size_t kShortest = 3;
constexpr std::size_t kLongest = kShortest + 15;
// DOS loads a .COM program at this offset of its segment.
constexpr std::size_t kLoadAddress = 0x100;

Bytes read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pack_com: cannot read %s\n", path);
    std::exit(1);
  }
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct Repeat {
  std::size_t distance = 0;
  std::size_t length = 0;
};

// The longest earlier run of bytes within reach that the bytes from `at` repeat; the nearest of
// equally long ones.
Repeat longest_repeat(const Bytes& image, std::size_t at) {
  Repeat best;
  const std::size_t first = at > kFarthest ? at - kFarthest : 0;
  for (std::size_t from = at; from-- > first;) {
    std::size_t length = 0;
    while (length < kLongest && at + length < image.size() &&
           image[from + length] == image[at + length]) {
      ++length;
    }
    if (length > best.length) {
      best = {at - from, length};
    }
  }
  return best;
}

Bytes pack(const Bytes& image) {
  Bytes packed{static_cast<std::uint8_t>(image.size()),
               static_cast<std::uint8_t>(image.size() >> 8)};
  std::size_t flags_at = 0;
  int items = 8;
  for (std::size_t at = 0; at < image.size();) {
    if (items == 8) {
      flags_at = packed.size();
      packed.push_back(0);
      items = 0;
    }
    const Repeat repeat = longest_repeat(image, at);
    if (repeat.length >= kShortest) {
      const std::size_t word = repeat.distance | (repeat.length - kShortest) << 12;
      packed.push_back(static_cast<std::uint8_t>(word));
      packed.push_back(static_cast<std::uint8_t>(word >> 8));
      at += repeat.length;
    } else {
      packed[flags_at] = static_cast<std::uint8_t>(packed[flags_at] | 1 << items);
      packed.push_back(image[at]);
      ++at;
    }
    ++items;
  }
  return packed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: pack_com LOADER IMAGE IMAGE_ADDRESS OUT\n");
    return 2;
  }
  Bytes program = read_file(argv[1]);
  const Bytes image = read_file(argv[2]);
  const std::size_t image_address = std::strtoul(argv[3], nullptr, 0);
  const Bytes packed = pack(image);
  program.insert(program.end(), packed.begin(), packed.end());
  // The loader unpacks upwards from the image's address: the packed bytes must lie below it.
  if (kLoadAddress + program.size() > image_address || image.size() > 0xFFFF) {
    std::fprintf(stderr, "pack_com: %zu bytes packed reach the image's address %#zx\n",
                 program.size(), image_address);
    return 1;
  }
  std::ofstream out(argv[4], std::ios::binary);
  out.write(reinterpret_cast<const char*>(program.data()),
            static_cast<std::streamsize>(program.size()));
  return out ? 0 : 1;
}
