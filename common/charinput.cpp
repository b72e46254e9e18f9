#include "common/charinput.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <type_traits>

#include "common/format.h"
#include "common/hex_text.h"
#include "common/kernels/decimal.h"
#include "common/kernels/hex_digits.h"
#include "common/messages.h"
#include "common/text.h"

namespace tf {

namespace {

constexpr std::size_t kNumberLimit = 199;
constexpr std::size_t kWordLimit = 198;

bool isWordChar(int c) { return c == '_' || std::isalnum(c); }

}  // namespace

bool isPunctChar(int c) { return c > 0x20 && c < 0x7F && !std::isalnum(c); }

int readFileChar(Channel& channel, int skipSpace) {
  checkNull(channel.stream(), "readFileChar");
  for (;;) {
    if (channel.eof()) reportError("EOF");
    int c = channel.getc();
    if (skipSpace != 0 && isBlank(c)) continue;
    return c == EOF ? -1 : c;
  }
}

void getDPChar(Channel& channel, int skipSpace) {
  Channel::ReadingState& st = CharReader::state(channel);
  checkNull(channel.stream(), "getDPChar");
  if (st.charTaken == 0) {
    st.charTaken = 1;
    if (skipSpace == 0 || !isBlank(st.ch)) return;
  }
  for (;;) {
    if (channel.eof()) reportError("EOF_dp");
    int c = channel.getc();
    if (c == EOF) {
      st.ch = ' ';
      return;
    }
    st.ch = c;
    if (c == '\n') st.line = addLines(st.line, 1);
    if (skipSpace == 0) return;
    if (!isBlank(c)) {
      st.charTaken = 1;
      return;
    }
  }
}

void skipLine(Channel& channel) {
  const Channel::ReadingState& st = CharReader::state(channel);
  while (!channel.eof()) {
    getDPChar(channel, 0);
    if (st.ch == '\n') return;
  }
}

int skipComment(Channel& channel) {
  Channel::ReadingState& st = CharReader::state(channel);
  if (st.ch != channel.commentChar) return 0;
  if (channel.eof()) return 0;
  getDPChar(channel, 0);
  if (st.ch != channel.commentChar) {
    st.charTaken = 0;
    return 0;
  }
  st.text.clear();
  st.tokenKind = kSpace;
  skipLine(channel);
  return 1;
}

void xParseNumData(Channel& channel, int first) {
  Channel::ReadingState& st = CharReader::state(channel);
  st.text.assign(1, static_cast<char>(first));
  st.tokenKind = kNumber;
  std::size_t i = 1;
  getDPChar(channel, 0);
  while (!channel.eof()) {
    int c = st.ch;
    if (isBlank(c) || (isPunctChar(c) && c != '_')) {
      st.charTaken = 0;
      break;
    }
    st.text += static_cast<char>(c);
    if (c == '_' || std::isalpha(c)) st.tokenKind = kWord;
    ++i;
    getDPChar(channel, 0);
    if (i >= kNumberLimit) break;
  }
  if (i >= kNumberLimit) reportError(strFormat("xParseNumData err [%d]", static_cast<int>(kNumberLimit)), &channel, 1);
}

void xParseData(Channel& channel, int mode) {
  Channel::ReadingState& st = CharReader::state(channel);
  if (channel.eof()) return;
  for (;;) {
    getDPChar(channel, 0);
    int c = st.ch;
    if (std::isdigit(c)) {
      xParseNumData(channel, c);
    } else if (isWordChar(c)) {
      st.text.clear();
      while (st.text.size() < kNumberLimit) {
        st.text += static_cast<char>(st.ch);
        getDPChar(channel, 0);
        if (channel.eof() || !isWordChar(st.ch)) break;
      }
      st.tokenKind = kWord;
      if (!channel.eof()) st.charTaken = 0;
      if (st.text.size() >= kWordLimit)
        reportError(strFormat("xParseData bufsize err [%d]", static_cast<int>(kWordLimit)), &channel, 1);
    } else {
      st.text.assign(1, static_cast<char>(c));
      if (isPunctChar(c)) {
        st.tokenKind = kPunct;
        if (skipComment(channel) == 1) {
          if (channel.eof()) return;
          continue;
        }
      } else if (isBlank(c)) {
        st.tokenKind = kSpace;
      } else {
        st.tokenKind = kOther;
      }
    }
    st.token = st.text;
    if (st.tokenKind == kSpace) {
      if (mode == 3) return;
      if (channel.eof()) return;
      continue;
    }
    if (st.tokenKind == kWord) foldCase(st.token, st.token.size(), 0);
    return;
  }
}

void pushBack(Channel& channel) { CharReader::state(channel).charTaken = 0; }

// beginScan's rare case, out of line.
void dropPushedBlank(Channel& channel) {
  Channel::ReadingState& st = CharReader::state(channel);
  if (isBlank(st.ch)) st.charTaken = 1;
}

void endScan(Channel& channel, std::size_t consumed) { channel.skip(consumed); }

[[gnu::noinline]] void CharReader::setScannedToken(Channel::ReadingState& st, TokenKind kind, std::string_view text) {
  st.text.assign(text);
  st.token.assign(text);
  if (kind == kWord) foldCase(st.token, st.token.size(), 0);
}

// The scan of plain number tokens.

namespace {

// The forms of the kernels a token is read with, inlined into the loop.
struct WordForms {
  static std::size_t decimalRun16(const char* text, std::uint64_t& value) { return words::decimalRun16(text, value); }
  static bool hexWord8(const char* text, std::uint32_t& word) { return words::hexWord8(text, word); }
};

#ifdef TF_SSE2_KERNELS
struct Sse2Forms {
  static std::size_t decimalRun16(const char* text, std::uint64_t& value) { return sse2::decimalRun16(text, value); }
  static bool hexWord8(const char* text, std::uint32_t& word) { return sse2::hexWord8(text, word); }
};
#endif

// The value of a plain token in base 10 or 16, digit by digit; add()
// refuses a non-digit. More digits than a token may hold only wrap the value
// of a token that is refused for its length.
//
// run() reads a token's digits a word at a time from kRunBytes readable
// characters: false when the token needs reading digit by digit, else its
// length (what add() would take) and value. A length the token may not
// have stands for any such length.
template <class Form, unsigned kBase>
struct TokenDigits {
  static constexpr bool kDecimal = kBase == 10;
  static constexpr std::size_t kRunBytes = kDecimal ? 16 : 8;
  std::conditional_t<kDecimal, std::uint64_t, std::uint32_t> value = 0;
  bool add(unsigned char c) {
    const unsigned decimal = static_cast<unsigned>(c - '0');
    const int digit = kDecimal ? (decimal < 10 ? static_cast<int>(decimal) : -1) : hexValue(c);
    if (digit < 0) return false;
    value = value * kBase + static_cast<unsigned>(digit);
    return true;
  }
  bool run(const char* text, std::size_t& length) {
    if constexpr (kDecimal) {
      length = Form::decimalRun16(text, value);
      return length < 16;
    } else {
      length = Form::hexWord8(text, value) ? 8 : 0;  // the only length a hex token may have
      return true;
    }
  }
};

template <class Form>
using DecimalDigits = TokenDigits<Form, 10>;
template <class Form>
using HexDigits = TokenDigits<Form, 16>;

constexpr std::size_t kWindow = 4096;
constexpr std::size_t kDecimalMax = 19;  // digits that fit 64 bits

// Reads tokens straight from the input's buffer for as long as they are
// plain: `minLength` to `maxLength` digits (as `Digits` reads them) followed
// by white space. Such a token is exactly what xParseData would deliver, and
// the line count and the current character are kept the same way. Hands
// each token to `take` and returns how many it took, at most `maxTokens`.
// It stops in front of anything else (punctuation, comments, other
// characters, a token that runs up to the end of the input), which is left
// for xParseData; white space before it is consumed.
//
// With `takeRun` (not null) the runs of tokens go a block of characters at
// a time: takeRun(text, readable, maxTokens) takes up to maxTokens tokens
// from text[0, readable), where readable is at least kRunChars, as
// byteTokenRuns and wordTokenBlocks do, and returns what it took; nothing
// consumed leaves the next token to the loop here.
constexpr std::size_t kRunChars = 64;

template <class Digits, class Take, class TakeRun = std::nullptr_t>
std::size_t takePlainTokens(Channel& input, std::size_t maxTokens, std::size_t minLength, std::size_t maxLength,
                            Take take, TakeRun takeRun = nullptr) {
  // A pushed-back blank would only be skipped again; beginScan drops it.
  if (input.pushedBack() && !isBlank(input.ch())) return 0;
  ScanWindow scan = beginScan(input, kWindow);
  const char* p = scan.bytes;
  std::size_t avail = scan.size;
  bool atEnd = avail < kWindow;  // the window holds the rest of the input
  std::size_t k = 0;
  std::int64_t lines = 0;
  // The last token taken in this window ends at tokenEnd (or, taken in a
  // run, before the white space in front of runEnd). The channel is left
  // with it as xParseData leaves it: the token, and the white space
  // character behind it pushed back when nothing was read after that.
  bool tokenHere = false;
  std::size_t tokenEnd = 0;
  std::size_t runEnd = 0;
  bool inRun = false;
  bool afterToken = false;  // nothing read since the white space behind the last token
  auto endWindow = [&] {
    if (!tokenHere) {
      endScan(input, k, k > 0 ? p[k - 1] : 0, lines);
      afterToken = afterToken && k == 0;
    } else {
      std::size_t end = tokenEnd;
      if (inRun)
        for (end = runEnd; isBlank(p[end - 1]);) --end;
      std::size_t start = end;
      while (start > 0 && !isBlank(p[start - 1])) --start;
      bool digitsOnly = true;
      for (std::size_t i = start; i < end; ++i) digitsOnly = digitsOnly && static_cast<unsigned>(p[i] - '0') < 10u;
      endScan(input, k, p[k - 1], lines, digitsOnly ? kNumber : kWord, std::string_view(p + start, end - start));
      afterToken = k == end + 1;
    }
    lines = 0;
    tokenHere = false;
  };
  std::size_t taken = 0;
  // Takes the token in front of the white space at p[k], and that white
  // space.
  const auto takeToken = [&](auto value) __attribute__((always_inline)) {
    lines += p[k] == '\n';
    tokenHere = true;
    inRun = false;
    tokenEnd = k++;
    take(value);
    ++taken;
  };
  const std::size_t refillAt = std::is_null_pointer_v<TakeRun> ? maxLength + 1 : std::max(maxLength + 1, kRunChars);
  while (taken < maxTokens) {
    if constexpr (std::is_null_pointer_v<TakeRun>) {
      // Tokens with room behind them in the window, one bounds check each;
      // anything else is left to the loop below.
      const std::size_t room = std::max(refillAt, Digits::kRunBytes);
      while (taken < maxTokens) {
        while (k < avail && isBlank(p[k])) {
          if (p[k] == '\n') ++lines;
          ++k;
        }
        if (avail - k <= room) break;
        Digits digits;
        std::size_t length = 0;
        if (!digits.run(p + k, length) || length < minLength || length > maxLength) break;
        if (!isBlank(p[k + length])) break;
        k += length;
        takeToken(digits.value);
      }
      if (taken == maxTokens) break;
    } else {
      if (avail - k >= kRunChars) {
        const TokenRun run = takeRun(p + k, avail - k, maxTokens - taken);
        if (run.consumed > 0) {
          k += run.consumed;
          lines += static_cast<std::int64_t>(run.lineFeeds);
          taken += run.tokens;
          if (run.tokens > 0) {
            tokenHere = true;
            inRun = true;
            runEnd = k;
          }
          continue;
        }
      }
    }
    while (k < avail && isBlank(p[k])) {
      if (p[k] == '\n') ++lines;
      ++k;
    }
    if (!atEnd && avail - k <= refillAt) {  // the next token (or run) may run past the window
      endWindow();
      scan = beginScan(input, kWindow);
      p = scan.bytes;
      avail = scan.size;
      atEnd = avail < kWindow;
      k = 0;
      continue;
    }
    if (k == avail) break;
    std::size_t start = k;
    std::size_t length = 0;
    Digits digits;
    if (avail - k > Digits::kRunBytes && digits.run(p + k, length)) {
      k += length;
    } else {
      std::size_t limit = std::min(avail, start + maxLength + 1);
      while (k < limit && digits.add(static_cast<unsigned char>(p[k]))) ++k;
      length = k - start;
    }
    if (length < minLength || length > maxLength || k == avail || !isBlank(p[k])) {
      k = start;
      break;
    }
    takeToken(digits.value);
  }
  endWindow();
  if (afterToken) pushBack(input);
  return taken;
}

template <class Form>
std::size_t scanWith(Channel& channel, PlainTokens kind, std::uint8_t* out, std::size_t maxTokens) {
  std::size_t stored = 0;
  switch (kind) {
    case PlainTokens::DecimalBytes: {
      const auto take = [&](std::uint64_t value) {
        out[stored++] = static_cast<std::uint8_t>(std::min<std::uint64_t>(value, INT32_MAX));
      };
      const auto takeRun = [&](const char* text, std::size_t readable, std::size_t most) {
        const TokenRun run = byteTokenRuns(text, readable, most, out + stored);
        stored += run.tokens;
        return run;
      };
      return takePlainTokens<DecimalDigits<Form>>(channel, maxTokens, 1, kDecimalMax, take, takeRun);
    }
    case PlainTokens::DecimalWords: {
      const auto take = [&](std::uint64_t value) {
        storeBytes4(out + 4 * stored++, static_cast<std::uint32_t>(std::min<std::uint64_t>(value, UINT32_MAX)));
      };
      const auto takeRun = [&](const char* text, std::size_t readable, std::size_t most) {
        const TokenRun run = wordTokenBlocks(text, readable / kRunChars, most, out + 4 * stored);
        stored += run.tokens;
        return run;
      };
      return takePlainTokens<DecimalDigits<Form>>(channel, maxTokens, 1, kDecimalMax, take, takeRun);
    }
    case PlainTokens::HexWords: break;
  }
  const auto take = [&](std::uint32_t word) { storeBytes4(out + 4 * stored++, word); };
  return takePlainTokens<HexDigits<Form>>(channel, maxTokens, 8, 8, take);
}

}  // namespace

std::size_t scanPlainTokens(Channel& channel, PlainTokens kind, std::uint8_t* out, std::size_t maxTokens) {
#ifdef TF_SSE2_KERNELS
  if (vectorRun()) return scanWith<Sse2Forms>(channel, kind, out, maxTokens);
#else
  vectorRun();
#endif
  return scanWith<WordForms>(channel, kind, out, maxTokens);
}

void xStrCopy(std::string& destination, const char* source) {
  if (source != nullptr) destination = source;
}

}  // namespace tf
