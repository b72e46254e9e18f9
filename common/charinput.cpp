#include "common/charinput.h"

#include <cctype>
#include <cstdint>

#include "common/format.h"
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

void setLineForTesting(Channel& channel, std::int32_t line) { CharReader::state(channel).line = line; }

// beginScan's rare case, out of line.
void dropPushedBlank(Channel& channel) {
  Channel::ReadingState& st = CharReader::state(channel);
  if (isBlank(st.ch)) st.charTaken = 1;
}

void endScan(Channel& channel, std::size_t consumed) { channel.skip(consumed); }

void endScan(Channel& channel, std::size_t consumed, int lastChar, std::int64_t newLines) {
  Channel::ReadingState& st = CharReader::state(channel);
  if (consumed > 0) {
    channel.skip(consumed);
    st.ch = static_cast<unsigned char>(lastChar);
  }
  st.line = addLines(st.line, newLines);
}

[[gnu::noinline]] void CharReader::setScannedToken(Channel::ReadingState& st, TokenKind kind, std::string_view text) {
  st.text.assign(text);
  st.token.assign(text);
  if (kind == kWord) foldCase(st.token, st.token.size(), 0);
}

void xStrCopy(std::string& destination, const char* source) {
  if (source != nullptr) destination = source;
}

}  // namespace tf
