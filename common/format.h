// printf-style formatting into an owned string, and the text limits of the tools.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tf {

/// Characters a report (prefix plus text) may hold; longer ones are cut.
inline constexpr std::size_t kReportLimit = 298;

/// Formats like snprintf into a std::string of any length.
std::string strFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/// Replaces the first "%s" of a pattern that is data, not a literal format.
std::string fillPattern(const char* pattern, std::string_view arg);

}  // namespace tf
