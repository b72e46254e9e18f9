#include "cfgpeek/convert.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "common/block_writer.h"
#include "common/charinput.h"
#include "common/format.h"
#include "common/hex_text.h"
#include "common/kernels/bytes.h"
#include "common/kernels/hex_digits.h"
#include "common/messages.h"
#include "common/text.h"

namespace cfgpeek {

namespace {

constexpr std::uint64_t kProgressStep = 50000;
constexpr std::size_t kLineBytes = 16;  // bytes of a dump line
constexpr std::size_t kLineText = 89;   // most characters of a dump line (a 20-digit offset)
constexpr std::size_t kPiece = 4096;    // bytes handed to a form at a time (a multiple of a line's)
constexpr std::size_t kOutBlock = 256 * 1024;
constexpr std::size_t kPieceText = 24 * 1024;  // room the text of one piece needs at most
// A piece (plus a carried part line) gives at most kPiece / 16 + 1 dump lines;
// the HEX and COE text of a piece is shorter.
static_assert((kPiece / kLineBytes + 1) * kLineText <= kPieceText && kPieceText <= kOutBlock);

inline char* putHex(char* out, unsigned char byte) { return tf::putHexPair(out, byte); }

// The bytes handed to a form at a time, and the index of the first in the
// input.
struct Piece {
  const unsigned char* bytes;
  std::size_t n;
  std::uint64_t index;

  void skip(std::size_t k) {
    bytes += k;
    n -= k;
    index += k;
  }
};

// The whole lines of kLine bytes at the start of a piece that starts a
// line: their digits encoded in one go into `digits` (room for a piece's),
// each line put by putLine(o, its digits, the index of its first byte).
// Moves the piece past them.
template <std::size_t kLine, class PutLine>
char* putWholeLines(char* o, Piece& piece, char* digits, PutLine putLine) {
  if (piece.index % kLine != 0 || piece.n < kLine) return o;
  const std::size_t lines = std::min(piece.n, kPiece) / kLine;
  tf::encodeHexPairs(piece.bytes, kLine * lines, digits, true);
  for (std::size_t line = 0; line < lines; ++line)
    o = putLine(o, digits + 2 * kLine * line, piece.index + kLine * line);
  piece.skip(kLine * lines);
  return o;
}

// HEX text: 32 bytes a line as 64 digits; no line end after the last line.
class HexForm {
 public:
  char* put(char* o, Piece piece) {
    o = putWholeLines<kLine>(o, piece, digits_, [](char* o, const char* digits, std::uint64_t index) {
      if (index != 0) *o++ = '\n';
      std::memcpy(o, digits, 2 * kLine);
      return o + 2 * kLine;
    });
    while (piece.n > 0) {
      // The bytes up to the end of the line, encoded in one go.
      const std::size_t column = piece.index % kLine;
      if (column == 0 && piece.index != 0) *o++ = '\n';
      const std::size_t take = std::min(piece.n, kLine - column);
      tf::encodeHexPairs(piece.bytes, take, o, true);
      o += 2 * take;
      piece.skip(take);
    }
    return o;
  }
  void finish(tf::BlockWriter&, std::uint64_t) {}

 private:
  static constexpr std::size_t kLine = tf::kHexLineBytes;

  char digits_[2 * kPiece];
};

// COE file: a header, then 16-bit words (first byte high), eight a line,
// separated by commas; an odd last byte gets a low half of 00.
class CoeForm {
 public:
  CoeForm(tf::BlockWriter& out, const std::string& outputPath, const std::string& inputPath) {
    out.append(tf::strFormat("; Memory initialization file [%s]\n; - generated from [%s]\n", outputPath.c_str(),
                             inputPath.c_str()));
    out.append("memory_initialization_radix = 16;\n");
    out.append("memory_initialization_vector = ");
  }

  char* put(char* o, Piece piece) {
    // Whole lines of eight words.
    o = putWholeLines<16>(o, piece, digits_, [](char* o, const char* digits, std::uint64_t index) {
      if (index != 0) *o++ = ',';
      *o++ = '\n';
      // Each word with a comma after it; the last comma lies past the line
      // and is written over by what follows.
      for (int word = 0; word < 8; ++word) {
        std::memcpy(o + 5 * word, digits + 4 * word, 4);
        o[5 * word + 4] = ',';
      }
      return o + 39;
    });
    for (std::uint64_t index = piece.index; const unsigned char byte : std::span(piece.bytes, piece.n)) {
      if ((index & 1) == 0) {
        if (index != 0) *o++ = ',';
        if ((index & 15) == 0) *o++ = '\n';
      }
      o = putHex(o, byte);
      ++index;
    }
    return o;
  }
  void finish(tf::BlockWriter& out, std::uint64_t total) { out.append((total & 1) ? "00;\n" : ";\n"); }

 private:
  char digits_[2 * kPiece];
};

// The decimal text of a dump line's offset, right-aligned in 20 columns
// with blanks before its first digit. Lines follow each other 16 bytes
// apart, so the text is counted up rather than converted for every line:
// the last two digits from a table, a carry into the others now and then.
class DecimalOffset {
 public:
  DecimalOffset() { set(0); }

  // Moves the text to `value`.
  void moveTo(std::uint64_t value) {
    if (value != value_ + kLineBytes || value_ < 100) return set(value);
    value_ = value;
    low_ += kLineBytes;
    if (low_ >= 100) {
      low_ -= 100;
      carry();
    }
    std::memcpy(text_ + sizeof text_ - 2, tf::kDecimalPairs.data() + 2 * low_, 2);
  }

  // Writes the text in ten columns or as many as it has digits.
  char* put(char* o) const {
    if (first_ >= static_cast<int>(sizeof text_) - 10) {
      std::memcpy(o, text_ + sizeof text_ - 10, 10);
      return o + 10;
    }
    const std::size_t width = sizeof text_ - static_cast<std::size_t>(first_);
    std::memcpy(o, text_ + first_, width);
    return o + width;
  }

  std::uint64_t value() const { return value_; }

 private:
  void set(std::uint64_t value) {
    value_ = value;
    low_ = static_cast<unsigned>(value % 100);
    std::memset(text_, ' ', sizeof text_);
    int at = sizeof text_;
    do {
      text_[--at] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    first_ = at;
  }

  // Adds one hundred (the value has at least three digits).
  void carry() {
    for (int at = sizeof text_ - 3;; --at) {
      if (text_[at] == ' ') {
        text_[at] = '1';
        first_ = at;
        return;
      }
      if (text_[at] != '9') {
        ++text_[at];
        return;
      }
      text_[at] = '0';
    }
  }

  char text_[20];
  int first_ = 0;     // the position of the first digit
  unsigned low_ = 0;  // the value's last two digits
  std::uint64_t value_ = 0;
};

// Dump: "\n", the offset in ten columns, '#' every 512 bytes ('.' otherwise),
// 16 bytes in hex with an extra blank in the middle, a blank and the bytes as
// characters in two groups of eight. A short last line is padded so its
// character column starts in the same place; there is no final line end.
class DumpForm {
 public:
  char* put(char* o, Piece piece) {
    while (piece.n > 0) {
      if (count_ == 0 && piece.n >= kLineBytes) {
        // Whole lines, their digits and characters made in one go.
        const std::size_t lines = std::min(piece.n, kPiece) / kLineBytes;
        tf::encodeHexPairs(piece.bytes, lines * kLineBytes, digits_, true);
        tf::showChars(piece.bytes, lines * kLineBytes, shown_);
        for (std::size_t line = 0; line < lines; ++line) {
          offset_.moveTo(piece.index + line * kLineBytes);
          o = formatLine(o, digits_ + 2 * kLineBytes * line, shown_ + kLineBytes * line, kLineBytes);
        }
        piece.skip(lines * kLineBytes);
        continue;
      }
      if (count_ == 0) lineOffset_ = piece.index;
      std::size_t take = std::min(kLineBytes - count_, piece.n);
      std::memcpy(line_ + count_, piece.bytes, take);
      count_ += take;
      piece.skip(take);
      if (count_ == kLineBytes) {
        o = formatHeldLine(o);
        count_ = 0;
      }
    }
    return o;
  }

  void finish(tf::BlockWriter& out, std::uint64_t total) {
    char* o = out.reserve(kLineText);
    if (total == 0) {  // an empty input: only the padding
      std::memset(o, ' ', kBodyBlanks);
      o += kBodyBlanks;
    } else if (count_ > 0) {
      o = formatHeldLine(o);
    }
    out.commit(o);
  }

 private:
  // The hex columns of a line and the blank after them.
  static constexpr std::size_t kBodyBlanks = 3 * kLineBytes + 2;

  // The column of byte j's digits, counted from the offset's mark.
  static constexpr std::size_t digitColumn(std::size_t j) { return 2 + 3 * j + (j >= 8 ? 1 : 0); }

  char* formatHeldLine(char* o) {
    char digits[2 * kLineBytes];
    char shown[kLineBytes];
    tf::encodeHexPairs(line_, count_, digits, true);
    tf::showChars(line_, count_, shown);
    offset_.moveTo(lineOffset_);
    return formatLine(o, digits, shown, count_);
  }

  // A line of n (1 to 16) bytes at the offset held, from their digits and
  // characters.
  char* formatLine(char* o, const char* digits, const char* shown, std::size_t n) const {
    *o++ = '\n';
    o = offset_.put(o);
    // Blanks over the whole body; the digits and characters go over them.
    static constexpr auto kBlanks = [] {
      std::array<char, 64> blanks{};
      blanks.fill(' ');
      return blanks;
    }();
    std::memcpy(o + 1, kBlanks.data(), kBlanks.size());
    *o = (offset_.value() & 511) == 0 ? '#' : '.';
    char* const text = o + 1 + kBodyBlanks;
    if (n == kLineBytes) {
      for (std::size_t j = 0; j < kLineBytes; ++j) std::memcpy(o + digitColumn(j), digits + 2 * j, 2);
      std::memcpy(text, shown, 8);
      std::memcpy(text + 9, shown + 8, 8);
      return text + 17;
    }
    for (std::size_t j = 0; j < n; ++j) std::memcpy(o + digitColumn(j), digits + 2 * j, 2);
    if (n <= 8) {
      std::memcpy(text, shown, n);
      return text + n;
    }
    std::memcpy(text, shown, 8);
    std::memcpy(text + 9, shown + 8, n - 8);
    return text + 1 + n;
  }

  char digits_[2 * kPiece];
  char shown_[kPiece];
  unsigned char line_[kLineBytes] = {};
  std::size_t count_ = 0;
  std::uint64_t lineOffset_ = 0;
  DecimalOffset offset_;
};

// Feeds the whole input to `form` in pieces read straight from the channel's
// buffer, each piece's text put straight into `out`; `progress` asks for the
// counter every kProgressStep bytes.
template <typename Form>
std::uint64_t pump(tf::Channel& input, tf::BlockWriter& out, Form& form, bool progress) {
  std::uint64_t index = 0;
  std::uint64_t nextReport = 0;
  for (;;) {
    const tf::ScanWindow scan = tf::beginScan(input, kLineBytes);
    const auto* bytes = reinterpret_cast<const unsigned char*>(scan.bytes);
    const std::size_t avail = scan.size;
    if (avail == 0) break;
    // Fewer than a line's bytes are only left at the end of the input.
    std::size_t take = avail < kLineBytes ? avail : std::min(avail - avail % kLineBytes, kPiece);
    out.commit(form.put(out.reserve(kPieceText), {bytes, take, index}));
    tf::endScan(input, take);
    index += take;
    for (; progress && nextReport < index; nextReport += kProgressStep)
      tf::msgPrint(tf::strFormat("Processed [%10ld] bytes", static_cast<long>(nextReport)), tf::kCodeEraseBefore,
                   tf::To::Console);
  }
  form.finish(out, index);
  return index;
}

}  // namespace

int convertBitstream(tf::Channel& input, tf::Channel& output, const PeekSettings& settings) {
  // What was formatted goes out also when a stop unwinds through the conversion.
  tf::BlockWriter out(output, kOutBlock);
  std::uint64_t total;
  if (settings.coeOutput == 1) {
    CoeForm form(out, output.path, input.path);
    total = pump(input, out, form, false);
  } else if (settings.hexOutput == 1) {
    HexForm form;
    total = pump(input, out, form, true);
  } else {
    DumpForm form;
    total = pump(input, out, form, true);
  }
  out.flush();
  printTotal(total, input.path);
  return 1;
}

void printTotal(std::uint64_t total, const std::string& path) {
  tf::msgPrint(tf::strFormat("Total Byte Count [%10ld] in [%s]", static_cast<long>(total), path.c_str()),
               tf::kCodeEraseThenLine, tf::To::Both);
}

}  // namespace cfgpeek
