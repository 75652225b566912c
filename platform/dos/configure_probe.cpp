// Compiled when the build is configured, with the DOS program's flags: where that fails, this
// g++ cannot make 16-bit code (the 32-bit headers are missing) and MKDRIVE.COM is left out.
#include <string_view>
int probe(std::string_view text) {
  return static_cast<int>(text.size());
}
