// Small text helpers: case folding, case-insensitive comparison, the decimal reader.
#include "common/text.h"

#include <cctype>
#include <limits>

#include "common/format.h"

namespace tf {

void foldCase(std::string& word, std::size_t length, int toUpper) {
  for (std::size_t i = 0; i < length && i < word.size(); ++i) {
    // The cast keeps bytes from 0x80 up non-negative, as toupper and tolower require.
    unsigned char c = static_cast<unsigned char>(word[i]);
    word[i] = static_cast<char>(toUpper ? std::toupper(c) : std::tolower(c));
  }
}

int compareNoCase(const std::string& a, const std::string& b) {
  // Length outranks spelling, so "b" comes before "AA"; letters decide only between words of equal
  // size.
  if (a.size() != b.size()) return static_cast<int>(a.size()) - static_cast<int>(b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
  }
  return 0;
}

std::int32_t parseDecimal(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // Either sign is stepped over, but a second one ends the number, so "--5" gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  constexpr std::int64_t kCap = std::int64_t{1} << 32;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // 2^32 is out of range with either sign, so a capped value still saturates below:
    // "-99999999999" stops at -2^32 and returns the minimum. Capping at each digit keeps the next
    // multiplication within 64 bits.
    if (value > kCap) value = kCap;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // As a signed char, a byte from 0x80 up would compare below 0x20 and be escaped; unsigned, it
    // is copied unchanged.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += strFormat("\\u%04x", u);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace tf
