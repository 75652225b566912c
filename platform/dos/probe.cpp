/*
 * Compiles only where the standard string_view header and those it includes are found.
 */
#include <string_view>
int probe(std::string_view text) {
  return static_cast<int>(text.size());
}
