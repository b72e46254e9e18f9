#include "promwork/convert/hex_mcs.h"

#include <algorithm>
#include <cstring>

#include "common/block_writer.h"
#include "common/charinput.h"
#include "common/format.h"
#include "common/hex_text.h"
#include "common/kernels/hex_digits.h"
#include "common/messages.h"
#include "promwork/convert/blocks_to_mcs.h"
#include "promwork/convert/conversion.h"
#include "promwork/convert/ring_buffer.h"
#include "promwork/mcs/bytestream.h"
#include "promwork/mcs/writer.h"

namespace promwork {

namespace {

constexpr std::int32_t kQueueBytes = 256;
constexpr std::size_t kReformatLine = 2 * tf::kHexLineBytes;  // characters

// One step of HEX text decoding at `i`: a pair of digits, a run of blanks
// or a byte whose two digits are split by blanks. False where decoding
// stops: at the end of the text, at `wanted` bytes or at a character that
// is not a digit.
bool decodeHexStep(const char* p, std::size_t size, std::uint8_t* out, std::size_t wanted, std::size_t& i,
                   std::size_t& n) {
  if (n >= wanted || i + 1 >= size) return false;
  const int high = hexValue(static_cast<unsigned char>(p[i]));
  if (high >= 0) {
    const int low = hexValue(static_cast<unsigned char>(p[i + 1]));
    if (low >= 0) {
      out[n++] = static_cast<std::uint8_t>(high << 4 | low);
      i += 2;
      return true;
    }
  }
  if (tf::isBlank(p[i])) {
    while (i + 1 < size && tf::isBlank(p[i])) ++i;
    return true;
  }
  if (high < 0) return false;
  std::size_t j = i + 1;  // blanks between the two digits of a byte
  while (j < size && tf::isBlank(p[j])) ++j;
  if (j >= size) return false;
  const int low = hexValue(static_cast<unsigned char>(p[j]));
  if (low < 0) return false;
  out[n++] = static_cast<std::uint8_t>(high << 4 | low);
  i = j + 1;
  return true;
}

// The pairs of digits at `i` (after the blanks before them) through the hex
// kernel, at most `limit` at once: the length of the last run that a line
// end stopped, so that the kernel seldom runs into one. The same steps as
// decodeHexStep would take; false where it must take over.
bool decodeHexRun(const char* p, std::size_t size, std::uint8_t* out, std::size_t wanted, std::size_t& i,
                  std::size_t& n, std::size_t& limit) {
  while (n < wanted && i + 1 < size && tf::isBlank(p[i])) ++i;  // as decodeHexStep skips them
  const std::size_t run = std::min({wanted - n, (size - i) / 2, limit});
  if (run == 0) return false;
  const std::size_t pairs = tf::decodeHexPairs(p + i, run, out + n);
  n += pairs;
  i += 2 * pairs;
  if (pairs > 0 && pairs < run) limit = pairs;
  return pairs > 0;
}

// Decodes the whole bytes that stand in the channel's buffer, up to `wanted`,
// and consumes exactly the characters they took (and blanks before them).
// Stops early at the end of the buffered text or at a character that is not
// a digit; the character-by-character reader takes it from there.
std::int32_t decodeBuffered(tf::Channel& channel, std::uint8_t* out, std::int32_t wanted) {
  const tf::ScanWindow scan = tf::beginScan(channel, 256);
  const HexTextRun run = decodeHexText(scan.bytes, scan.size, out, static_cast<std::size_t>(wanted));
  tf::endScan(channel, run.consumed);  // the HEX reader keeps no line count or current character
  return static_cast<std::int32_t>(run.bytes);
}

// Writes bytes as HEX text, 32 to a line.
class HexLineWriter {
 public:
  explicit HexLineWriter(tf::Channel& output) : out_(output) {}

  void put(const std::uint8_t* bytes, std::size_t n) {
    while (n > 0) {
      std::size_t piece = std::min(n, kPiece);
      char* at = out_.reserve(kPieceText);
      std::size_t column = column_;
      // The digits up to each line end at once.
      for (std::size_t k = 0; k < piece;) {
        const std::size_t run = std::min(piece - k, tf::kHexLineBytes - column);
        tf::encodeHexPairs(bytes + k, run, at, true);
        at += 2 * run;
        k += run;
        column += run;
        if (column == tf::kHexLineBytes) {
          *at++ = '\n';
          column = 0;
        }
      }
      out_.commit(at);
      column_ = column;
      bytes += piece;
      n -= piece;
    }
  }

 private:
  static constexpr std::size_t kPiece = 4096;  // bytes formatted at a time
  static constexpr std::size_t kPieceText = 2 * kPiece + kPiece / tf::kHexLineBytes + 1;
  tf::BlockWriter out_;  // what was formatted goes out also when a stop unwinds
  std::size_t column_ = 0;
};

}  // namespace

HexTextRun decodeHexText(const char* text, std::size_t size, std::uint8_t* out, std::size_t wanted) {
  std::size_t i = 0;
  std::size_t n = 0;
  std::size_t limit = 256;
  do {
    while (decodeHexRun(text, size, out, wanted, i, n, limit)) {
    }
  } while (decodeHexStep(text, size, out, wanted, i, n));
  return {i, n};
}

namespace scalar {

HexTextRun decodeHexText(const char* text, std::size_t size, std::uint8_t* out, std::size_t wanted) {
  std::size_t i = 0;
  std::size_t n = 0;
  while (decodeHexStep(text, size, out, wanted, i, n)) {
  }
  return {i, n};
}

}  // namespace scalar

std::int32_t readHexBlock(tf::Channel& channel, McsRecord& block) {
  if (channel.eof()) return 0;
  std::int32_t i = 0;
  while (i < block.count) {
    i += decodeBuffered(channel, block.data.data() + i, block.count - i);
    if (i >= block.count) break;
    // One byte character by character: the end of the buffer or of the file,
    // or a character the fast path leaves to the report.
    int high = tf::readFileChar(channel, 1);
    if (channel.eof()) break;
    high = hexDigitValue(high, nullptr);
    int low = tf::readFileChar(channel, 1);
    if (channel.eof()) tf::reportError("Read half a byte");
    low = hexDigitValue(low, nullptr);
    block.data[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(high << 4 | low);
  }
  if (i < block.count) block.count = i;
  return 1;
}

void convHex2Mcs(tf::Channel* input, tf::Channel& output, std::int32_t recordBytes) {
  startConversion(*input, output, "Converting HEX file", "MCS format");
  writeBlocksAsMcs(*input, output, [&](McsRecord& block) { return readHexBlock(*input, block); },
                   {.recordBytes = recordBytes});
}

void convMcs2Hex(tf::Channel* input, tf::Channel& output, ReaderOptions reading) {
  startConversion(*input, output, "Converting MCS file", "HEX file");
  {
    // The queue holds back the last bytes read until the next ones arrive.
    RingBuffer queue(kQueueBytes);
    HexLineWriter hex(output);
    std::uint8_t byte = 0;
    std::uint8_t out[kQueueBytes];
    McsByteStream stream(*input, reading);
    const std::uint8_t* bytes = nullptr;
    // The rest of each record, or a run of records, at once, in pieces the
    // queue can take.
    while (std::int32_t n = stream.getMcsBytes(bytes, kAnyRunLength)) {
      for (std::int32_t piece; n > 0; n -= piece, bytes += piece) {
        piece = std::min(n, static_cast<std::int32_t>(kQueueBytes));
        hex.put(out, static_cast<std::size_t>(queue.passBytes(bytes, piece, out)));
      }
    }
    std::size_t taken = 0;
    while (queue.popByte(byte) != 2) out[taken++] = byte;
    hex.put(out, taken);
  }
  tf::closeChannel(*input);
}

void reformatHex(tf::Channel* input, tf::Channel& output) {
  startConversion(*input, output, "Reformatting HEX file", "new file");
  // Each line starts with its line break.
  tf::BlockWriter text(output);
  long n = 0;
  // The text straight from the channel's buffer: runs of digits are
  // upper-cased by decoding and encoding them, a line at most at a time.
  for (;;) {
    const tf::ScanWindow scan = tf::beginScan(*input, 4096);
    if (scan.size == 0) break;
    for (std::size_t i = 0; i < scan.size;) {
      const char c = scan.bytes[i];
      if (tf::isBlank(static_cast<unsigned char>(c))) {
        ++i;
        continue;
      }
      const std::size_t column = static_cast<std::size_t>(n % static_cast<long>(kReformatLine));
      char* p = text.reserve(kReformatLine + 1);
      if (column == 0) *p++ = '\n';
      const std::size_t digits = tf::findNonHex(scan.bytes + i, std::min(scan.size - i, kReformatLine - column));
      if (digits >= 2) {
        std::uint8_t bytes[kReformatLine / 2];
        const std::size_t pairs = tf::decodeHexPairs(scan.bytes + i, digits / 2, bytes);
        tf::encodeHexPairs(bytes, pairs, p, true);
        p += 2 * pairs;
        i += 2 * pairs;
        n += 2 * static_cast<long>(pairs);
      } else {
        *p++ = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        ++i;
        ++n;
      }
      text.commit(p);
    }
    tf::endScan(*input, scan.size);
  }
  while (!input->eof()) {
    // Every non-blank character counts, a byte 0xFF as much as any other.
    int c = tf::readFileChar(*input, 1);
    if (input->eof()) break;
    char* p = text.reserve(2);
    if (n % static_cast<long>(kReformatLine) == 0) *p++ = '\n';
    *p++ = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    text.commit(p);
    ++n;
  }
  text.append(tf::strFormat("\n%ld", n));
}

}  // namespace promwork
