#include "cfgpeek/convert.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "cfgpeek/settings.h"
#include "common/block_writer.h"
#include "common/format.h"
#include "common/hex_text.h"
#include "common/messages.h"
#include "common/text_kernels.h"

namespace cfgpeek {

namespace {

constexpr std::uint64_t kProgressStep = 50000;
constexpr std::size_t kLineBytes = 16;  // bytes of a dump line
constexpr std::size_t kLineText = 89;   // most characters of a dump line (a 20-digit offset)
constexpr std::size_t kPiece = 4096;    // bytes handed to a form at a time (a multiple of 32)
constexpr std::size_t kOutBlock = 64 * 1024;
constexpr std::size_t kPieceText = 24 * 1024;  // room the text of one piece needs at most
// A piece (plus a carried part line) gives at most kPiece / 16 + 1 dump lines;
// the HEX and COE text of a piece is shorter.
static_assert((kPiece / kLineBytes + 1) * kLineText <= kPieceText && kPieceText <= kOutBlock);

inline char* putHex(char* out, unsigned char byte) { return tf::putHexPair(out, byte); }

// HEX text: 32 bytes a line as 64 digits; no line end after the last line.
class HexForm {
 public:
  explicit HexForm(tf::BlockWriter& out) : out_(out) {}

  void put(const unsigned char* bytes, std::size_t n, std::uint64_t index) {
    char* o = out_.reserve(kPieceText);
    while (n > 0) {
      // The bytes up to the end of the line, encoded in one go.
      if ((index & 31) == 0 && index != 0) *o++ = '\n';
      const std::size_t take = std::min<std::size_t>(n, 32 - (index & 31));
      tf::encodeHexPairs(bytes, take, o, true);
      o += 2 * take;
      bytes += take;
      n -= take;
      index += take;
    }
    out_.commit(o);
  }
  void finish(std::uint64_t) {}

 private:
  tf::BlockWriter& out_;
};

// COE file: a header, then 16-bit words (first byte high), eight a line,
// separated by commas; an odd last byte gets a low half of 00.
class CoeForm {
 public:
  CoeForm(tf::BlockWriter& out, const std::string& outputPath, const std::string& inputPath) : out_(out) {
    out_.append(tf::strFormat("; Memory initialization file [%s]\n; - generated from [%s]\n", outputPath.c_str(),
                              inputPath.c_str()));
    out_.append("memory_initialization_radix = 16;\n");
    out_.append("memory_initialization_vector = ");
  }

  void put(const unsigned char* bytes, std::size_t n, std::uint64_t index) {
    char* o = out_.reserve(kPieceText);
    for (; n >= 16 && (index & 15) == 0; n -= 16, bytes += 16, index += 16) {
      // A whole line: eight words.
      char digits[32];
      tf::encodeHexPairs(bytes, 16, digits, true);
      if (index != 0) *o++ = ',';
      *o++ = '\n';
      for (int word = 0; word < 8; ++word) {
        if (word > 0) *o++ = ',';
        std::memcpy(o, digits + 4 * word, 4);
        o += 4;
      }
    }
    for (std::size_t k = 0; k < n; ++k, ++index) {
      if ((index & 1) == 0) {
        if (index != 0) *o++ = ',';
        if ((index & 15) == 0) *o++ = '\n';
      }
      o = putHex(o, bytes[k]);
    }
    out_.commit(o);
  }
  void finish(std::uint64_t total) { out_.append((total & 1) ? "00;\n" : ";\n"); }

 private:
  tf::BlockWriter& out_;
};

// Dump: "\n", the offset in ten columns, '#' every 512 bytes ('.' otherwise),
// 16 bytes in hex with an extra blank in the middle, a blank and the bytes as
// characters in two groups of eight. A short last line is padded so its
// character column starts in the same place; there is no final line end.
class DumpForm {
 public:
  explicit DumpForm(tf::BlockWriter& out) : out_(out) {}

  void put(const unsigned char* bytes, std::size_t n, std::uint64_t index) {
    char* o = out_.reserve(kPieceText);
    while (n > 0) {
      if (count_ == 0 && n >= kLineBytes) {
        // Whole lines, their digits encoded in one go.
        const std::size_t lines = std::min(n, kPiece) / kLineBytes;
        tf::encodeHexPairs(bytes, lines * kLineBytes, digits_, true);
        for (std::size_t line = 0; line < lines; ++line)
          o = formatLine(o, bytes + line * kLineBytes, digits_ + 2 * kLineBytes * line, kLineBytes,
                         index + line * kLineBytes);
        bytes += lines * kLineBytes;
        n -= lines * kLineBytes;
        index += lines * kLineBytes;
        continue;
      }
      if (count_ == 0) lineOffset_ = index;
      std::size_t take = std::min(kLineBytes - count_, n);
      std::memcpy(line_ + count_, bytes, take);
      count_ += take;
      bytes += take;
      n -= take;
      index += take;
      if (count_ == kLineBytes) {
        o = formatLine(o, line_, kLineBytes, lineOffset_);
        count_ = 0;
      }
    }
    out_.commit(o);
  }

  void finish(std::uint64_t total) {
    char* o = out_.reserve(kLineText);
    if (total == 0) o = formatBody(o, line_, nullptr, 0);  // an empty input: only the padding
    else if (count_ > 0) o = formatLine(o, line_, count_, lineOffset_);
    out_.commit(o);
  }

 private:
  static char* formatLine(char* o, const unsigned char* bytes, std::size_t n, std::uint64_t offset) {
    char digits[2 * kLineBytes];
    tf::encodeHexPairs(bytes, n, digits, true);
    return formatLine(o, bytes, digits, n, offset);
  }

  // The same with the bytes' digits given.
  static char* formatLine(char* o, const unsigned char* bytes, const char* digits, std::size_t n,
                          std::uint64_t offset) {
    *o++ = '\n';
    char decimal[20];
    int d = 0;
    std::uint64_t v = offset;
    do {
      decimal[d++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    for (int pad = 10 - d; pad > 0; --pad) *o++ = ' ';
    while (d > 0) *o++ = decimal[--d];
    *o++ = offset % 512 == 0 ? '#' : '.';
    return formatBody(o, bytes, digits, n);
  }

  // The hex columns (blanks past n), a blank and the character column of n bytes.
  static char* formatBody(char* o, const unsigned char* bytes, const char* digits, std::size_t n) {
    for (std::size_t j = 0; j < kLineBytes; ++j) {
      if (j == 8) *o++ = ' ';
      *o++ = ' ';
      if (j < n) {
        std::memcpy(o, digits + 2 * j, 2);
        o += 2;
      } else {
        *o++ = ' ';
        *o++ = ' ';
      }
    }
    *o++ = ' ';
    for (std::size_t j = 0; j < n; ++j) {
      if (j == 8) *o++ = ' ';
      *o++ = tf::kShownChar[bytes[j]];
    }
    return o;
  }

  tf::BlockWriter& out_;
  char digits_[2 * kPiece];
  unsigned char line_[kLineBytes] = {};
  std::size_t count_ = 0;
  std::uint64_t lineOffset_ = 0;
};

// Feeds the whole input to `form` in pieces read straight from the channel's
// buffer; `progress` asks for the counter every kProgressStep bytes.
template <typename Form>
std::uint64_t pump(tf::Channel& input, Form& form, bool progress) {
  std::uint64_t index = 0;
  std::uint64_t nextReport = 0;
  for (;;) {
    std::size_t avail = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.peek(kLineBytes, avail));
    if (avail == 0) break;
    // Fewer than a line's bytes are only left at the end of the input.
    std::size_t take = avail < kLineBytes ? avail : std::min(avail - avail % kLineBytes, kPiece);
    form.put(bytes, take, index);
    input.skip(take);
    index += take;
    for (; progress && nextReport < index; nextReport += kProgressStep)
      tf::msgPrint(tf::strFormat("Processed [%10ld] bytes", static_cast<long>(nextReport)), tf::kCodeEraseBefore,
                   tf::To::Console);
  }
  form.finish(index);
  return index;
}

}  // namespace

int convertBitstream(tf::Channel& input, tf::Channel& output) {
  const PeekSettings& settings = peekSettings();
  // What was formatted goes out also when a stop unwinds through the conversion.
  tf::BlockWriter out(output, kOutBlock);
  std::uint64_t total;
  if (settings.coeOutput == 1) {
    CoeForm form(out, output.path, input.path);
    total = pump(input, form, false);
  } else if (settings.hexOutput == 1) {
    HexForm form(out);
    total = pump(input, form, true);
  } else {
    DumpForm form(out);
    total = pump(input, form, true);
  }
  out.flush();
  tf::msgPrint(tf::strFormat("Total Byte Count [%10ld] in [%s]", static_cast<long>(total), input.path.c_str()),
               tf::kCodeEraseThenLine, tf::To::Both);
  return 1;
}

}  // namespace cfgpeek
