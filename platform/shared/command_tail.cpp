/*
 * Joins the split arguments into one line in a fixed buffer; characters past its 128 are dropped
 * silently.
 */
#include "platform/shared/command_tail.h"

namespace mkdrive {

CommandTail::CommandTail(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    append(' ');
    for (const char* c = argv[i]; *c != '\0'; ++c) {
      append(*c);
    }
  }
}

void CommandTail::append(char c) {
  if (length_ < chars_.size()) {
    chars_[length_++] = c;
  }
}

}  // namespace mkdrive
