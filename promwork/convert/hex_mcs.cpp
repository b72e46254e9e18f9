#include "promwork/convert/hex_mcs.h"

#include <algorithm>
#include <cstring>

#include "common/charinput.h"
#include "common/hex_text.h"
#include "common/format.h"
#include "common/messages.h"
#include "promwork/convert/ring_buffer.h"
#include "promwork/mcs/bytestream.h"
#include "promwork/mcs/writer.h"

namespace promwork {

namespace {


constexpr std::int32_t kQueueBytes = 256;
constexpr std::size_t kHexLineBytes = 32;
constexpr std::size_t kReformatLine = 64;

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The byte two hex digit characters spell, indexed by the two characters
// as they stand in memory, or -1.
struct DigitPairs {
  std::int16_t value[65536];
  DigitPairs() {
    for (unsigned first = 0; first < 256; ++first)
      for (unsigned second = 0; second < 256; ++second) {
        int high = hexValue(static_cast<unsigned char>(first));
        int low = hexValue(static_cast<unsigned char>(second));
        unsigned char text[2] = {static_cast<unsigned char>(first), static_cast<unsigned char>(second)};
        std::uint16_t key;
        std::memcpy(&key, text, 2);
        value[key] = static_cast<std::int16_t>((high | low) < 0 ? -1 : high << 4 | low);
      }
  }
};

const DigitPairs& digitPairs() {
  static const DigitPairs pairs;
  return pairs;
}

// Decodes the whole bytes that stand in the channel's buffer, up to `wanted`,
// and consumes exactly the characters they took (and blanks before them).
// Stops early at the end of the buffered text or at a character that is not
// a digit; the character-by-character reader takes it from there.
std::int32_t decodeBuffered(tf::Channel& channel, std::uint8_t* out, std::int32_t wanted) {
  const std::int16_t* pairs = digitPairs().value;
  std::size_t avail = 0;
  const char* p = channel.peek(256, avail);
  std::size_t i = 0;
  std::int32_t n = 0;
  while (n < wanted && i + 1 < avail) {
    // The usual case: digits in pairs.
    std::size_t run = std::min(static_cast<std::size_t>(wanted - n), (avail - i) / 2);
    std::size_t k = 0;
    for (; k < run; ++k) {
      std::uint16_t key;
      std::memcpy(&key, p + i + 2 * k, 2);
      std::int16_t value = pairs[key];
      if (value < 0) break;
      out[n + static_cast<std::int32_t>(k)] = static_cast<std::uint8_t>(value);
    }
    n += static_cast<std::int32_t>(k);
    i += 2 * k;
    if (k == run) continue;
    if (isBlank(p[i])) {
      ++i;
      continue;
    }
    int high = hexValue(static_cast<unsigned char>(p[i]));
    if (high < 0) break;
    std::size_t j = i + 1;  // blanks between the two digits of a byte
    while (j < avail && isBlank(p[j])) ++j;
    if (j >= avail) break;
    int low = hexValue(static_cast<unsigned char>(p[j]));
    if (low < 0) break;
    out[n++] = static_cast<std::uint8_t>(high << 4 | low);
    i = j + 1;
  }
  channel.skip(i);
  return n;
}

// Writes bytes as HEX text, 32 to a line, many lines at a time. Whatever is
// formatted is written out when the writer goes away, also when a stop
// unwinds through the conversion.
class HexLineWriter {
 public:
  explicit HexLineWriter(tf::Channel& output) : output_(output) {}
  ~HexLineWriter() { output_.write(text_, static_cast<std::size_t>(at_ - text_)); }
  HexLineWriter(const HexLineWriter&) = delete;
  HexLineWriter& operator=(const HexLineWriter&) = delete;

  void put(const std::uint8_t* bytes, std::size_t n) {
    char* at = at_;
    std::size_t column = column_;
    for (std::size_t k = 0; k < n; ++k) {
      tf::putHexPair(at, bytes[k]);
      at += 2;
      if (++column == kHexLineBytes) {
        *at++ = '\n';
        column = 0;
        if (at == text_ + sizeof text_) {
          output_.write(text_, sizeof text_);
          at = text_;
        }
      }
    }
    at_ = at;
    column_ = column;
  }

 private:
  static constexpr std::size_t kLine = 2 * kHexLineBytes + 1;
  tf::Channel& output_;
  char text_[64 * kLine];
  char* at_ = text_;
  std::size_t column_ = 0;
};

}  // namespace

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

void convHex2Mcs(tf::Channel* input, tf::Channel& output) {
  input->attach(tf::openChannel(input->path, "r"));
  tf::msgPrint(tf::strFormat("Converting HEX file [%s] to MCS format [%s]", input->path.c_str(),
                             output.path.c_str()),
               tf::kBlankBefore, tf::To::Both);
  writeMcsFromBlocks(*input, output, [&](McsRecord& block) { return readHexBlock(*input, block); });
}

void convMcs2Hex(tf::Channel* input, tf::Channel& output) {
  input->attach(tf::openChannel(input->path, "r"));
  tf::msgPrint(tf::strFormat("Converting MCS file [%s] to HEX file [%s]", input->path.c_str(),
                             output.path.c_str()),
               tf::kBlankBefore, tf::To::Both);
  {
    // The queue holds back the last bytes read until the next ones arrive.
    RingBuffer queue(kQueueBytes);
    HexLineWriter hex(output);
    std::uint8_t byte = 0;
    std::uint8_t out[kQueueBytes];
    const std::uint8_t* bytes = nullptr;
    // The rest of each record at once, in pieces the queue can take.
    while (std::int32_t n = getMcsBytes(*input, bytes)) {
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
  input->attach(tf::openChannel(input->path, "r"));
  tf::msgPrint(tf::strFormat("Reformatting HEX file [%s] to new file [%s]", input->path.c_str(),
                             output.path.c_str()),
               tf::kBlankBefore, tf::To::Both);
  // Each line goes out whole, with the line break before it.
  struct LineBuffer {
    tf::Channel& output;
    char text[1 + kReformatLine];
    std::size_t used = 0;
    ~LineBuffer() { output.write(text, used); }
  } line{output, {}, 0};
  long n = 0;
  while (!input->eof()) {
    // Every non-blank character counts, a byte 0xFF as much as any other.
    int c = tf::readFileChar(*input, 1);
    if (input->eof()) break;
    if (n % static_cast<long>(kReformatLine) == 0) {
      output.write(line.text, line.used);
      line.text[0] = '\n';
      line.used = 1;
    }
    line.text[line.used++] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    ++n;
  }
  output.write(line.text, line.used);
  line.used = 0;
  output.write(tf::strFormat("\n%ld", n));
}

}  // namespace promwork
