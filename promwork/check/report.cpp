#include "promwork/check/report.h"

#include "common/format.h"
#include "common/hex_text.h"
#include "common/messages.h"

namespace promwork {

std::optional<std::uint64_t> parseCheckNumber(std::string_view text, std::uint64_t max) {
  int base = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (value > max) return std::nullopt;
  }
  return value;
}

std::optional<std::uint8_t> parseFillByte(std::string_view text) {
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  if (text.empty() || text.size() > 2) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    const int digit = tf::hexValue(static_cast<unsigned char>(c));
    if (digit < 0) return std::nullopt;
    value = value << 4 | digit;
  }
  return static_cast<std::uint8_t>(value);
}

std::string hexAddress(std::uint64_t address) {
  return tf::strFormat("0x%08llX", static_cast<unsigned long long>(address));
}

void requireInputs(std::size_t given, std::size_t wanted, const char* need) {
  if (given != wanted) tf::reportError(tf::strFormat("%s, not [%llu]", need, static_cast<unsigned long long>(given)));
}

void showReading(const std::string& path) {
  tf::msgPrint(tf::strFormat("-> reading MCS file [%s]", path.c_str()), tf::kProgressThenLine, tf::To::Both);
}

}  // namespace promwork
