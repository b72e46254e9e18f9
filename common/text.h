// Small text helpers: case folding, case-insensitive comparison, the
// atol-like decimal reader, JSON strings and the decimal digit pairs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tf {

/// Folds the letters among the first `length` characters to upper or lower case.
void foldCase(std::string& word, std::size_t length, int toUpper);

/// Case-insensitive comparison, shorter word first; 0 means equal.
int compareNoCase(const std::string& a, const std::string& b);

/// Reads a decimal number like atol (blanks, a sign, digits up to the first
/// other character, 0 without digits), saturating at the 32-bit range.
std::int32_t parseDecimal(const std::string& text);

/// `text` as a JSON string, quotes included (control characters as \u00XX).
std::string jsonString(std::string_view text);

/// "00" to "99": the two decimal digits of v at kDecimalPairs[2 * v].
inline constexpr std::array<char, 200> kDecimalPairs = [] {
  std::array<char, 200> pairs{};
  for (int v = 0; v < 100; ++v) {
    pairs[2 * v] = static_cast<char>('0' + v / 10);
    pairs[2 * v + 1] = static_cast<char>('0' + v % 10);
  }
  return pairs;
}();

}  // namespace tf
