#include "platform/dos/packing/com_packing.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

namespace mkdrive {
namespace {

// Bits of the gamma code of n >= 1.
std::uint64_t gamma_bits(std::size_t n) {
  std::uint64_t bits = 1;
  for (; n > 1; n >>= 1) {
    bits += 2;
  }
  return bits;
}

std::uint64_t offset_bits(std::size_t offset) {
  return gamma_bits(offset / 256 + 1) + 8;
}

enum class Kind : std::uint8_t { kLiterals, kRepeat, kNewOffset };

struct Token {
  Kind kind;
  std::size_t offset;
  std::size_t length;
};

class BitWriter {
 public:
  explicit BitWriter(Bytes& out) : out_(out) {}

  void bit(unsigned value) {
    if (left_ == 0) {
      at_ = out_.size();
      out_.push_back(0);
      left_ = 8;
    }
    --left_;
    out_[at_] = static_cast<std::uint8_t>(out_[at_] | value << left_);
  }

  void gamma(std::size_t n) {
    int top = 0;
    while ((n >> (top + 1)) != 0) {
      ++top;
    }
    for (int i = top - 1; i >= 0; --i) {
      bit(0);
      bit((n >> i) & 1);
    }
    bit(1);
  }

  void byte(std::uint8_t value) { out_.push_back(value); }

 private:
  Bytes& out_;
  std::size_t at_ = 0;
  unsigned left_ = 0;
};

std::size_t match_length(const Bytes& data, std::size_t at, std::size_t offset) {
  std::size_t length = 0;
  while (at + length < data.size() && data[at + length - offset] == data[at + length]) {
    ++length;
  }
  return length;
}

// The parse finds, for each position, the cheapest ways to reach it, told apart by the offset
// that a repeat would take there and by whether literals came last; the cheapest of them are
// taken further. Every new offset is tried from the cheapest way alone, since what follows it
// does not depend on how the position was reached. (Keeping more ways, or every length of every
// offset, made the tool's image a byte smaller at most, as measured, and the parse slower.)
constexpr std::size_t kWaysKept = 64;
constexpr std::size_t kShortCopy = 16;
constexpr std::size_t kShortRun = 64;

struct Step {
  std::uint32_t previous;
  Token token;
};

struct Way {
  std::uint64_t bits;
  std::uint32_t previous;
  Token token;
  bool after_literals() const { return token.kind == Kind::kLiterals; }
};

std::vector<Token> parse(const Bytes& data) {
  const std::size_t size = data.size();
  std::vector<std::unordered_map<std::size_t, Way>> ways(size + 1);
  std::vector<Step> steps{{0, {Kind::kRepeat, 0, 0}}};
  // The cheapest way found so far to each position that ends with a copy, after which literals
  // may come.
  std::vector<std::uint64_t> after_copy(size + 1, ~std::uint64_t{0} >> 1);
  auto offer = [&](std::size_t to, std::uint32_t from, const Token& token, std::uint64_t bits) {
    if (token.kind != Kind::kLiterals) {
      after_copy[to] = std::min(after_copy[to], bits);
    }
    const std::size_t key = token.offset * 2 + (token.kind == Kind::kLiterals ? 1 : 0);
    auto [way, added] = ways[to].try_emplace(key, Way{bits, from, token});
    if (!added && bits < way->second.bits) {
      way->second = Way{bits, from, token};
    }
  };
  // Before anything, as after a copy: literals come first, and no offset is known.
  ways[0].emplace(0, Way{0, 0, {Kind::kRepeat, 0, 0}});
  std::uint32_t last = 0;
  for (std::size_t at = 0; at <= size; ++at) {
    std::vector<Way> here;
    here.reserve(ways[at].size());
    for (const auto& [key, way] : ways[at]) {
      here.push_back(way);
    }
    ways[at] = {};
    const auto cheaper = [](const Way& a, const Way& b) {
      return a.bits != b.bits ? a.bits < b.bits : a.token.offset < b.token.offset;
    };
    if (here.size() > kWaysKept) {
      std::nth_element(here.begin(), here.begin() + kWaysKept, here.end(), cheaper);
      here.resize(kWaysKept);
    }
    std::sort(here.begin(), here.end(), cheaper);
    if (at == size) {
      last = static_cast<std::uint32_t>(steps.size());
      steps.push_back({here.front().previous, here.front().token});
      break;
    }
    for (std::size_t i = 0; i < here.size(); ++i) {
      const Way& way = here[i];
      // The way to the start is the first step, which is no token.
      auto step = static_cast<std::uint32_t>(steps.size());
      if (at == 0) {
        step = 0;
      } else {
        steps.push_back({way.previous, way.token});
      }
      const std::size_t offset = way.token.offset;
      if (i == 0) {
        // Every offset, for the repeats after it, with its short lengths; a long length only
        // from the nearest offset that reaches it, as a farther one costs as much or more, and
        // each offset's longest.
        std::size_t reach = 0;
        for (std::size_t new_offset = 1; new_offset <= at && at + 1 < size; ++new_offset) {
          if (data[at - new_offset] != data[at] || data[at + 1 - new_offset] != data[at + 1]) {
            continue;
          }
          const std::size_t longest = match_length(data, at, new_offset);
          for (std::size_t n = 2; n <= longest; ++n) {
            if (n <= kShortCopy || n > reach || n == longest) {
              offer(at + n, step, {Kind::kNewOffset, new_offset, n},
                    way.bits + 1 + offset_bits(new_offset) + gamma_bits(n - 1));
            }
          }
          reach = std::max(reach, longest);
        }
      }
      if (!way.after_literals()) {
        // Long runs of literals from the cheapest way alone, and only while no copy reaches
        // their end for less than a run from there would cost: they are rare in code.
        const std::size_t longest = std::min(size - at, i == 0 ? size : kShortRun);
        for (std::size_t n = 1; n <= longest; ++n) {
          const std::uint64_t bits = way.bits + 1 + gamma_bits(n) + 8 * n;
          if (n > kShortRun && after_copy[at + n] + 1 + gamma_bits(size) < bits) {
            break;
          }
          offer(at + n, step, {Kind::kLiterals, offset, n}, bits);
        }
      } else if (offset != 0 && offset <= at) {
        const std::size_t longest = match_length(data, at, offset);
        for (std::size_t n = 1; n <= longest; ++n) {
          offer(at + n, step, {Kind::kRepeat, offset, n}, way.bits + 1 + gamma_bits(n));
        }
      }
    }
  }
  std::vector<Token> tokens;
  for (std::uint32_t step = last; step != 0; step = steps[step].previous) {
    tokens.push_back(steps[step].token);
  }
  std::reverse(tokens.begin(), tokens.end());
  return tokens;
}

// A call with a 32-bit displacement (66h E8h) is packed with the low word of its target in place
// of the displacement's, so that the calls of one function repeat. Both ways walk the image from
// its start, as the loader does: each 66h E8h at least four bytes before the end is taken for a
// call, and the walk goes on after the word it turned.
void turn_calls(Bytes& image, std::size_t image_address, bool to_targets) {
  for (std::size_t at = 0; at + 4 <= image.size();) {
    if (image[at] != 0x66 || image[at + 1] != 0xE8) {
      ++at;
      continue;
    }
    // A call's displacement counts from the end of its six bytes.
    const std::size_t next = image_address + at + 6;
    std::size_t word = image[at + 2] | static_cast<std::size_t>(image[at + 3]) << 8;
    word = (to_targets ? word + next : word - next) & 0xFFFF;
    image[at + 2] = static_cast<std::uint8_t>(word);
    image[at + 3] = static_cast<std::uint8_t>(word >> 8);
    at += 4;
  }
}

}  // namespace

Bytes pack(const Bytes& program, std::size_t image_address) {
  Bytes image = program;
  turn_calls(image, image_address, true);
  const std::size_t end = image_address + image.size();
  Bytes packed{static_cast<std::uint8_t>(end), static_cast<std::uint8_t>(end >> 8)};
  BitWriter out(packed);
  std::size_t at = 0;
  bool first = true;
  for (const Token& token : parse(image)) {
    switch (token.kind) {
      case Kind::kLiterals:
        if (!first) {
          out.bit(0);
        }
        out.gamma(token.length);
        for (std::size_t i = 0; i < token.length; ++i) {
          out.byte(image[at + i]);
        }
        break;
      case Kind::kRepeat:
        out.bit(0);
        out.gamma(token.length);
        break;
      case Kind::kNewOffset:
        out.bit(1);
        out.gamma(token.offset / 256 + 1);
        out.byte(static_cast<std::uint8_t>(token.offset));
        out.gamma(token.length - 1);
        break;
    }
    first = false;
    at += token.length;
  }
  return packed;
}

bool unpack(const Bytes& packed, std::size_t image_address, Bytes& image) {
  image.clear();
  std::size_t in = 0;
  bool fault = false;
  auto next_byte = [&]() -> std::uint8_t {
    if (in == packed.size()) {
      fault = true;
      return 0;
    }
    return packed[in++];
  };
  // As the loader keeps its bits, in one byte: a 1 behind the last bit of the byte read says
  // when to read the next.
  unsigned buffer = 0x80;
  auto bit = [&]() -> unsigned {
    unsigned carry = buffer >> 7;
    buffer = buffer << 1 & 0xFF;
    if (buffer == 0) {
      const unsigned read = next_byte();
      carry = read >> 7;
      buffer = (read << 1 | 1) & 0xFF;
    }
    return carry;
  };
  // In 16 bits, as the loader counts.
  auto gamma = [&]() -> std::size_t {
    std::size_t n = 1;
    while (!fault && bit() == 0) {
      n = (n << 1 | bit()) & 0xFFFF;
    }
    return n;
  };
  const std::size_t end = next_byte() | static_cast<std::size_t>(next_byte()) << 8;
  if (end <= image_address) {
    return false;
  }
  const std::size_t size = end - image_address;
  std::size_t offset = 0;
  std::size_t length = 0;
  // The loader's way through the tokens, step by step.
  enum { kLiterals, kRepeat, kNewOffset } next = kLiterals;
  while (!fault) {
    if (next == kLiterals) {
      length = gamma();
      if (image.size() + length > size) {
        fault = true;
        break;
      }
      for (; length > 0; --length) {
        image.push_back(next_byte());
      }
      if (image.size() >= size) {
        break;
      }
      next = bit() == 0 ? kRepeat : kNewOffset;
      continue;
    }
    if (next == kRepeat) {
      length = gamma();
    } else {
      const std::size_t high = (gamma() - 1) & 0xFF;
      offset = high << 8 | next_byte();
      length = (gamma() + 1) & 0xFFFF;
    }
    // A copy from before the image, or past its end, would read or write what is not the image.
    if (offset == 0 || offset > image.size() || image.size() + length > size) {
      fault = true;
      break;
    }
    for (; length > 0; --length) {
      image.push_back(image[image.size() - offset]);
    }
    if (image.size() >= size) {
      break;
    }
    next = bit() == 0 ? kLiterals : kNewOffset;
  }
  if (fault || image.size() != size || in != packed.size()) {
    return false;
  }
  turn_calls(image, image_address, false);
  return true;
}

}  // namespace mkdrive
