#include "app/messages.h"

namespace mkdrive {

TextField report_line(const TextField& file_name, const TextField& size_text) {
  TextField line("I have creat hard driver file ");
  line.append(file_name.view());
  line.append(" with ");
  line.append(size_text.view());
  line.append(" Mega byte in.");
  return line;
}

TextField failure_line(const TextField& file_name, std::string_view reason) {
  TextField line("Could not make ");
  line.append(file_name.view());
  line.append(": ");
  line.append(reason);
  return line;
}

}  // namespace mkdrive
