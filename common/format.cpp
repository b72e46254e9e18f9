/*
 * Builds strings either by printf formatting, measured in a first pass, or by plain substitution
 * that never interprets the pattern.
 */
#include "common/format.h"

#include <cstdarg>
#include <cstdio>

namespace tf {

namespace {

__attribute__((format(printf, 1, 0))) std::string vformat(const char* fmt, va_list args) {
  char small[512];
  va_list copy;
  // vsnprintf uses up its list, so the first pass takes a copy and leaves args for the second.
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return {};
  // n excludes the terminator: 511 characters fit, 512 need the second pass.
  if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), fmt, args);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace

std::string strFormat(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string out = vformat(fmt, args);
  va_end(args);
  return out;
}

std::string fillPattern(const char* pattern, std::string_view arg) {
  std::string out(pattern);
  std::size_t at = out.find("%s");
  // Without "%s" the pattern returns unchanged and arg is dropped.
  if (at != std::string::npos) out.replace(at, 2, arg);
  return out;
}

}  // namespace tf
