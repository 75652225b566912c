// Builds a .COM program from the loader and the program image: the loader's bytes, then the
// image packed as the loader unpacks it (com_packing.h). Runs on the build machine.
//
//   pack_com LOADER IMAGE IMAGE_ADDRESS OUT

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/dos/packing/com_packing.h"

namespace {

// DOS loads a .COM program at this offset of its segment.
constexpr std::size_t kLoadAddress = 0x100;

mkdrive::Bytes read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pack_com: cannot read %s\n", path);
    std::exit(1);
  }
  return mkdrive::Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: pack_com LOADER IMAGE IMAGE_ADDRESS OUT\n");
    return 2;
  }
  mkdrive::Bytes program = read_file(argv[1]);
  const mkdrive::Bytes image = read_file(argv[2]);
  const std::size_t image_address = std::strtoul(argv[3], nullptr, 0);
  if (image.size() < 4 || image_address + image.size() > 0xFFFF) {
    std::fprintf(stderr, "pack_com: an image of %zu bytes at %#zx does not fit\n", image.size(),
                 image_address);
    return 1;
  }
  const mkdrive::Bytes packed = mkdrive::pack(image, image_address);
  // What the loader will unpack, read as it reads it.
  mkdrive::Bytes unpacked;
  if (!mkdrive::unpack(packed, image_address, unpacked) || unpacked != image) {
    std::fprintf(stderr, "pack_com: %s does not unpack to itself\n", argv[2]);
    return 1;
  }
  program.insert(program.end(), packed.begin(), packed.end());
  // The loader unpacks upwards from the image's address: the packed bytes must lie below it.
  if (kLoadAddress + program.size() > image_address) {
    std::fprintf(stderr, "pack_com: %zu bytes packed reach the image's address %#zx\n",
                 program.size(), image_address);
    return 1;
  }
  std::ofstream out(argv[4], std::ios::binary);
  out.write(reinterpret_cast<const char*>(program.data()),
            static_cast<std::streamsize>(program.size()));
  return out ? 0 : 1;
}
