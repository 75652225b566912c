#pragma once

// How a DOS program's image is packed behind the loader (loader.cpp unpacks it), and a model of
// the loader's unpacking, which the packer checks its output against. Runs on the build machine.
//
// The packed image is the address where the unpacked image ends, a little-endian word, then a
// stream of bits read from bytes, highest bit first, with whole bytes among them where the
// loader reads a byte. A number n >= 1 is an Elias gamma code: its bits after the leading 1,
// highest first, each after a 0, then a 1. The image is tokens:
//   literals: n, then n bytes as they are;
//   a repeat of the last offset: n, then n bytes copied from that far back;
//   a new offset: 1 + offset / 256, then a byte of offset % 256, then n - 1; n >= 2 bytes
//     copied from that far back.
// A copy goes byte by byte, so it may overlap what it writes. The first token is literals.
// After literals, a bit says what follows: 0 a repeat, 1 a new offset; after a copy, 0
// literals, 1 a new offset. The loader stops where the image ends. Before it is packed, the
// image's calls are turned to name their targets (com_packing.cpp says how), and the loader
// turns them back.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mkdrive {

using Bytes = std::vector<std::uint8_t>;

// The image (at least 4 bytes, ending below 64 KiB) packed, to be unpacked at image_address.
Bytes pack(const Bytes& image, std::size_t image_address);
// False where the packed bytes do not unpack to a whole image, as the loader would read them.
bool unpack(const Bytes& packed, std::size_t image_address, Bytes& image);

}  // namespace mkdrive
