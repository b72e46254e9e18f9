// Character readers and the tokenizer that work on an input channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/channel.h"

namespace tf {

/// White space of the C locale: blank, tab, line feed, vertical tab, form
/// feed, carriage return. EOF and every other character are no blank.
constexpr bool isBlank(int c) { return static_cast<unsigned>(c) <= ' ' && (0x100003E00ull >> c & 1) != 0; }

/// `line` after `lines` more line feeds; a line number stays at its largest
/// value past 2^31 lines.
constexpr std::int32_t addLines(std::int32_t line, std::int64_t lines) {
  std::int64_t sum = static_cast<std::int64_t>(line) + lines;
  return sum > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(sum);
}

/// C-locale punctuation.
bool isPunctChar(int c);

/// Reads one character, skipping white space when asked; stops the run
/// with "EOF" when called after the end was read.
int readFileChar(Channel& channel, int skipSpace);

/// Reads the next character into channel.ch, keeping the line number and
/// honouring one pushed-back character; the end of the file reads as one
/// blank, a further read stops the run with "EOF_dp".
void getDPChar(Channel& channel, int skipSpace);

/// Reads through the end of the current line.
void skipLine(Channel& channel);

/// At a punctuation character: skips a comment (the comment character
/// doubled, to the end of the line). Returns 1 when one was skipped.
int skipComment(Channel& channel);

/// Reads the rest of a number token whose first digit was read.
void xParseNumData(Channel& channel, int first);

/// Reads the next token into text, token and tokenKind. Mode 3 delivers
/// white space; any other mode skips white space and comments.
void xParseData(Channel& channel, int mode);

/// Makes the current character the one the next getDPChar delivers again.
void pushBack(Channel& channel);

// Scanning: a fast path reads plain text straight from the channel's buffer
// and then tells the reader where it stopped, leaving the channel exactly as
// getDPChar and xParseData would have left it over the same characters:
//
//   ScanWindow w = beginScan(channel, want);
//   ... look at w.bytes[0 .. w.size) ...
//   endScan(channel, consumed, lastChar, newLines);   // or with a token
//
// Between the two the caller touches neither the channel nor its bytes.

/// The unread bytes in the channel's buffer.
struct ScanWindow {
  const char* bytes;
  std::size_t size;
};

/// beginScan's rare case: drops the pushed-back character if it is a blank.
void dropPushedBlank(Channel& channel);

/// Begins a scan over the unread bytes, at least `want` of them while the
/// file still holds them (fewer only at its end; none at its end). A
/// pushed-back blank is dropped, as reading on would skip it; the caller
/// does not begin a scan while another character is pushed back. Never
/// sets eof().
inline ScanWindow beginScan(Channel& channel, std::size_t want) {
  if (channel.pushedBack()) dropPushedBlank(channel);
  std::size_t avail = 0;
  const char* bytes = channel.peek(want, avail);
  return {bytes, avail};
}

/// Ends a scan that consumed the first `consumed` bytes of the window, the
/// last of them `lastChar`, and passed `newLines` line feeds. With nothing
/// consumed the current character stays. The token is left as it was.
inline void endScan(Channel& channel, std::size_t consumed, int lastChar, std::int64_t newLines);

/// Ends a scan for a reader that, like readFileChar, keeps no reading
/// state: the first `consumed` bytes of the window are gone, nothing else
/// changes.
void endScan(Channel& channel, std::size_t consumed);

/// The one writer of a channel's reading state: the readers declared in
/// this header and defined in charinput.cpp, and the inline ones below.
class CharReader {
 private:
  static Channel::ReadingState& state(Channel& channel) { return channel.reading_; }

  friend void getDPChar(Channel& channel, int skipSpace);
  friend void skipLine(Channel& channel);
  friend int skipComment(Channel& channel);
  friend void xParseNumData(Channel& channel, int first);
  friend void xParseData(Channel& channel, int mode);
  friend void pushBack(Channel& channel);
  friend void dropPushedBlank(Channel& channel);
  friend void endScan(Channel& channel, std::size_t consumed, int lastChar, std::int64_t newLines);
  friend void endScan(Channel& channel, std::size_t consumed, int lastChar, std::int64_t newLines, TokenKind kind,
                      std::string_view text);
  friend struct CharReaderTesting;  // tests/support/reader_testing.h

 public:
  /// True when `a` is spelt `b`; the short tokens of a scan compare faster
  /// in place than through memcmp.
  static bool sameText(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

  /// endScan's rare case: a token that differs from the one before.
  static void setScannedToken(Channel::ReadingState& st, TokenKind kind, std::string_view text);
};

inline void endScan(Channel& channel, std::size_t consumed, int lastChar, std::int64_t newLines) {
  Channel::ReadingState& st = CharReader::state(channel);
  if (consumed > 0) {
    channel.skip(consumed);
    st.ch = static_cast<unsigned char>(lastChar);
  }
  if (newLines != 0) st.line = addLines(st.line, newLines);
}

/// The same as the four-argument form, and the scan read a whole token of kind `kind` spelt `text`,
/// as xParseData delivers it (text as read, token lower-cased for words). Inline, since a record
/// reader ends a scan per record, most often with the token of the scan before.
inline void endScan(Channel& channel, std::size_t consumed, int lastChar, std::int64_t newLines, TokenKind kind,
                    std::string_view text) {
  endScan(channel, consumed, lastChar, newLines);
  Channel::ReadingState& st = CharReader::state(channel);
  st.tokenKind = kind;
  if (kind != kWord && CharReader::sameText(st.text, text) && CharReader::sameText(st.token, text)) return;
  CharReader::setScannedToken(st, kind, text);
}

/// The plain number tokens scanPlainTokens reads, and how it stores them.
enum class PlainTokens {
  DecimalBytes,  ///< 1 to 19 decimal digits; one byte each, the low 8 bits of min(value, 2^31 - 1)
  DecimalWords,  ///< 1 to 19 decimal digits; four bytes each, min(value, 2^32 - 1), least significant first
  HexWords,      ///< 8 hex digits of either case; four bytes each, least significant first
};

/// Reads number tokens straight from the channel's buffer for as long as
/// they are plain: digits of `kind` followed by white space. Such a token is
/// exactly what xParseData would deliver, and the channel is left as
/// xParseData leaves it: the line count, the current character, the last
/// token with its kind, and the white space behind that token pushed back
/// when the scan ends there. Stores each token at `out` and returns how many
/// it took, at most `maxTokens`. Stops in front of anything else
/// (punctuation, comments, other characters, a token of another length, a
/// token that runs up to the end of the input), which is left for
/// xParseData; white space before it is consumed. The readers of the
/// numbers conversions read through it, and it reads through the kernels of
/// common/kernels.
std::size_t scanPlainTokens(Channel& channel, PlainTokens kind, std::uint8_t* out, std::size_t maxTokens);

/// Copies `source` into `destination` when present.
void xStrCopy(std::string& destination, const char* source);

}  // namespace tf
