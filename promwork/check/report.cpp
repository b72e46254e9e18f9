/*
 * Helpers the operations share: strict parsing of option numbers, the check for two inputs, and
 * the formatting of JSON strings and addresses. The parser answers bad text with nullopt and
 * leaves the message to its caller.
 */
#include "promwork/check/report.h"

#include "common/format.h"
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
    // Checking after each digit rejects a long number early: with max 0xFFFFFFFF, value is at most
    // 0xFFFFFFFFF here, far from wrapping 64 bits.
    if (value > max) return std::nullopt;
  }
  return value;
}

void requireTwoInputs(const tf::ChannelList& inputs, const char* option, const char* roles) {
  if (inputs.size() != 2)
    tf::reportError(tf::strFormat("%s needs exactly 2 input files%s, not [%llu]", option, roles,
                                  static_cast<unsigned long long>(inputs.size())));
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // As unsigned, bytes from 0x80 up stay clear of the control character test and pass unchanged.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += tf::strFormat("\\u%04x", u);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string hexAddress(std::uint64_t address) {
  // Eight digits are the minimum; an address from 2^32 up prints longer.
  return tf::strFormat("0x%08llX", static_cast<unsigned long long>(address));
}

}  // namespace promwork
