#include "platform/dos/dos_messages.h"

#include <string_view>

#include "platform/shared/decimal.h"

namespace mkdrive {
namespace {

struct Message {
  SystemError code;
  const char* text;
};

// What the four calls are documented to give back.
constexpr Message kMessages[] = {
    {2, "File not found"},  {3, "Path not found"}, {4, "Too many open files"},
    {5, "Access denied"},   {6, "Invalid handle"}, {32, "Sharing violation"},
    {83, "Fail on INT 24"},
};

}  // namespace

const char* describe_dos_error(SystemError error, UnknownDosError& unknown) {
  for (const Message& message : kMessages) {
    if (message.code == error) {
      return message.text;
    }
  }
  const Decimal code(error);
  std::size_t length = 0;
  for (std::string_view piece : {std::string_view("DOS error "), code.view()}) {
    for (char c : piece) {
      unknown[length++] = c;
    }
  }
  unknown[length] = '\0';
  return unknown;
}

}  // namespace mkdrive
