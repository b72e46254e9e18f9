// Small text helpers: case folding, case-insensitive comparison and the
// atol-like decimal reader.
#pragma once

#include <cstdint>
#include <string>

namespace tf {

/// Folds the letters among the first `length` characters to upper or lower case.
void foldCase(std::string& word, std::size_t length, int toUpper);

/// Case-insensitive comparison, shorter word first; 0 means equal.
int compareNoCase(const std::string& a, const std::string& b);

/// Reads a decimal number like atol (blanks, a sign, digits up to the first
/// other character, 0 without digits), saturating at the 32-bit range.
std::int32_t parseDecimal(const std::string& text);

}  // namespace tf
