#pragma once

#include <string_view>

#include "app/text_field.h"

namespace mkdrive {

inline constexpr std::string_view kBanner[] = {
    "",
    "",
    "Make a hard driver file for Korvan 1.0",
    "Copyright (C) 2026 the mkdrive authors. MIT License.",
};
inline constexpr std::string_view kUsageLine =
    "You must have type the name of the harddriver file and the size in Mb";
// The reason for a write that the system took only in part.
inline constexpr std::string_view kDiskFull = "Disk full";

// The report of a made file, cut at 80 characters; the size as it was typed.
TextField report_line(const TextField& file_name, const TextField& size_text);

// Why the file could not be made, cut at 80 characters.
TextField failure_line(const TextField& file_name, std::string_view reason);

}  // namespace mkdrive
