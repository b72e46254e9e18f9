#include "common/charinput.h"

#include <cctype>
#include <cstdint>

#include "common/text.h"
#include "common/format.h"
#include "common/messages.h"

namespace tf {

namespace {

constexpr std::size_t kNumberLimit = 199;
constexpr std::size_t kWordLimit = 198;

bool isWordChar(int c) { return c == '_' || std::isalnum(c); }

}  // namespace

bool isSpaceChar(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isPunctChar(int c) { return c > 0x20 && c < 0x7F && !std::isalnum(c); }

int readFileChar(Channel& channel, int skipSpace) {
  checkNull(channel.stream(), "readFileChar");
  for (;;) {
    if (channel.eof()) reportError("EOF");
    int c = channel.getc();
    if (skipSpace != 0 && isSpaceChar(c)) continue;
    return c == EOF ? -1 : c;
  }
}

void getDPChar(Channel& channel, int skipSpace) {
  checkNull(channel.stream(), "getDPChar");
  if (channel.charTaken == 0) {
    channel.charTaken = 1;
    if (skipSpace == 0 || !isSpaceChar(channel.ch)) return;
  }
  for (;;) {
    if (channel.eof()) reportError("EOF_dp");
    int c = channel.getc();
    if (c == EOF) {
      channel.ch = ' ';
      return;
    }
    channel.ch = c;
    if (c == '\n' && channel.line < INT32_MAX) ++channel.line;  // stays put past 2^31 lines
    if (skipSpace == 0) return;
    if (!isSpaceChar(c)) {
      channel.charTaken = 1;
      return;
    }
  }
}

void skipLine(Channel& channel) {
  while (!channel.eof()) {
    getDPChar(channel, 0);
    if (channel.ch == '\n') return;
  }
}

int skipComment(Channel& channel) {
  if (channel.ch != channel.commentChar) return 0;
  if (channel.eof()) return 0;
  getDPChar(channel, 0);
  if (channel.ch != channel.commentChar) {
    channel.charTaken = 0;
    return 0;
  }
  channel.text.clear();
  channel.tokenKind = kSpace;
  skipLine(channel);
  return 1;
}

void xParseNumData(Channel& channel, int first) {
  channel.text.assign(1, static_cast<char>(first));
  channel.tokenKind = kNumber;
  std::size_t i = 1;
  getDPChar(channel, 0);
  while (!channel.eof()) {
    int c = channel.ch;
    if (isSpaceChar(c) || (isPunctChar(c) && c != '_')) {
      channel.charTaken = 0;
      break;
    }
    channel.text += static_cast<char>(c);
    if (c == '_' || std::isalpha(c)) channel.tokenKind = kWord;
    ++i;
    getDPChar(channel, 0);
    if (i >= kNumberLimit) break;
  }
  if (i >= kNumberLimit)
    reportError(strFormat("xParseNumData err [%d]", static_cast<int>(kNumberLimit)), &channel, 1);
}

void xParseData(Channel& channel, int mode) {
  if (channel.eof()) return;
  for (;;) {
    getDPChar(channel, 0);
    int c = channel.ch;
    if (std::isdigit(c)) {
      xParseNumData(channel, c);
    } else if (isWordChar(c)) {
      channel.text.clear();
      while (channel.text.size() < kNumberLimit) {
        channel.text += static_cast<char>(channel.ch);
        getDPChar(channel, 0);
        if (channel.eof() || !isWordChar(channel.ch)) break;
      }
      channel.tokenKind = kWord;
      if (!channel.eof()) channel.charTaken = 0;
      if (channel.text.size() >= kWordLimit)
        reportError(strFormat("xParseData bufsize err [%d]", static_cast<int>(kWordLimit)),
                    &channel, 1);
    } else {
      channel.text.assign(1, static_cast<char>(c));
      if (isPunctChar(c)) {
        channel.tokenKind = kPunct;
        if (skipComment(channel) == 1) {
          if (channel.eof()) return;
          continue;
        }
      } else if (isSpaceChar(c)) {
        channel.tokenKind = kSpace;
      } else {
        channel.tokenKind = kOther;
      }
    }
    channel.token = channel.text;
    if (channel.tokenKind == kSpace) {
      if (mode == 3) return;
      if (channel.eof()) return;
      continue;
    }
    if (channel.tokenKind == kWord) foldCase(channel.token, channel.token.size(), 0);
    return;
  }
}

void xStrCopy(std::string& destination, const char* source) {
  if (source != nullptr) destination = source;
}

}  // namespace tf
