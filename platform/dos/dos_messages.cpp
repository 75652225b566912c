#include "platform/dos/dos_messages.h"

namespace mkdrive {

// Texts of known length, so that nothing measures them at run time.
using namespace std::string_view_literals;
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

const char* describe_dos_error(SystemError error, TextField& unknown) {
  for (const Message& message : kMessages) {
    if (message.code == error) {
      return message.text;
    }
  }
  unknown = TextField("DOS error "sv);
  unknown.append_decimal(error);
  return unknown.terminated();
}

}  // namespace mkdrive
