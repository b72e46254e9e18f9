#include "promwork/convert/numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "common/block_writer.h"
#include "common/byte_table.h"
#include "common/charinput.h"
#include "common/format.h"
#include "common/hex_text.h"
#include "common/kernels/decimal.h"
#include "common/kernels/helpers.h"
#include "common/messages.h"
#include "common/text.h"
#include "promwork/convert/blocks_to_mcs.h"
#include "promwork/convert/conversion.h"
#include "promwork/convert/text_out.h"
#include "promwork/mcs/bytestream.h"
#include "promwork/mcs/writer.h"

namespace promwork {

namespace {

// "%u\n" of every byte value; eight bytes to an entry, for plain indexing.
struct alignas(8) ByteLine {
  char text[4];
  std::uint32_t length;
};

constexpr std::array<ByteLine, 256> kByteLines = tf::byteTable<ByteLine>([](unsigned value) {
  ByteLine line{};
  if (value >= 100) line.text[line.length++] = static_cast<char>('0' + value / 100);
  if (value >= 10) line.text[line.length++] = static_cast<char>('0' + value / 10 % 10);
  line.text[line.length++] = static_cast<char>('0' + value % 10);
  line.text[line.length++] = '\n';
  return line;
});

bool isDigit(unsigned char c) { return static_cast<unsigned>(c - '0') < 10u; }

// Decimal digits up to the first other character, 0 without any, and
// `limit` for anything larger.
std::uint32_t digitsValue(const std::string& text, std::uint32_t limit) {
  std::uint64_t value = 0;
  for (char c : text) {
    if (!isDigit(static_cast<unsigned char>(c))) break;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > limit) return limit;
  }
  return static_cast<std::uint32_t>(value);
}

// After xParseData: true when nothing but white space and comments was
// left before the end of the input. A token that ran up to the very end is
// a value like any other.
bool inputExhausted(const tf::Channel& input) { return input.eof() && input.tokenKind() == tf::kSpace; }

void putWord(std::uint32_t word, std::int32_t& stored, McsRecord& block) {
  tf::storeBytes4(block.data.data() + stored, word);
  stored += 4;
}

std::uint32_t hexWord(tf::Channel& input) {
  const std::string& token = input.token();
  if (token.size() != 8)
    tf::reportError(tf::strFormat("Hex input [%s]: must be 32 bits (8 hex chars)", token.c_str()), &input, 1);
  std::uint32_t word = 0;
  for (char c : token) {
    int digit = hexValue(static_cast<unsigned char>(c));
    if (digit < 0) tf::reportError(tf::strFormat("[%s]: data must use hex chars only", token.c_str()), &input, 1);
    word = word << 4 | static_cast<std::uint32_t>(digit);
  }
  return word;
}

// A decimal word: unsigned up to 4294967295, or after a minus token the
// negative of the next token, down to -2147483648, in two's complement.
std::uint32_t decimalWord(tf::Channel& input) {
  if (input.token().empty() || input.token()[0] != '-')
    return digitsValue(input.token(), std::numeric_limits<std::uint32_t>::max());
  tf::xParseData(input, 2);
  return 0u - digitsValue(input.token(), 0x80000000u);
}

// The longest line of a word: a minus, ten digits and the line end.
constexpr std::size_t kWordLineMax = 12;

// The value a word's line shows in decimal: the word itself, or with
// kFormat 2 its magnitude as a signed word (the line puts a minus in front).
template <int kFormat>
std::uint32_t shownValue(std::uint32_t word) {
  if constexpr (kFormat == 2) {
    const std::uint32_t negative = 0u - (word >> 31);  // all ones when negative
    return (word ^ negative) - negative;
  } else {
    return word;
  }
}

// One line of a word; kFormat as numberFormat of convMcs2Long. A decimal
// line takes the lowDigitChars of its shownValue when the caller has them.
template <int kFormat>
char* putWordLine(char* out, std::uint32_t word, std::uint64_t lowChars) {
  if constexpr (kFormat == 0) {
    out = putHex8(out, word);
  } else {
    if constexpr (kFormat == 2) {
      *out = '-';
      out += word >> 31;
    }
    out = putDecimal(out, shownValue<kFormat>(word), lowChars);
  }
  *out++ = '\n';
  return out;
}

template <int kFormat>
char* putWordLine(char* out, std::uint32_t word) {
  return putWordLine<kFormat>(out, word, kFormat == 0 ? 0 : tf::lowDigitChars(shownValue<kFormat>(word)));
}

// The lines of words[0, n); the decimal digits of a few hundred of them
// are worked out at once.
template <int kFormat>
char* putWordLines(char* out, const std::uint32_t* words, std::size_t n) {
  if constexpr (kFormat == 0) {
    for (std::size_t k = 0; k < n; ++k) out = putWordLine<kFormat>(out, words[k]);
  } else {
    constexpr std::size_t kStep = 256;
    alignas(16) std::uint32_t values[kStep];
    alignas(16) std::uint64_t chars[kStep];
    for (std::size_t k = 0; k < n; k += kStep) {
      const std::size_t count = std::min(kStep, n - k);
      for (std::size_t j = 0; j < count; ++j) values[j] = shownValue<kFormat>(words[k + j]);
      tf::lowDigitCharsOf(values, count, chars);
      for (std::size_t j = 0; j < count; ++j) out = putWordLine<kFormat>(out, words[k + j], chars[j]);
    }
  }
  return out;
}

// The MCS output of the number readers goes out in large blocks.
McsWriter::Notes heldRecords(std::int32_t recordBytes) { return {.hold = true, .recordBytes = recordBytes}; }

}  // namespace

void convMcs2Dec(tf::Channel* input, tf::Channel& output, ReaderOptions reading) {
  tf::checkNull(input, "convMcs2Dec");
  startConversion(*input, output, "Converting MCS file", "unsigned byte file");
  std::int32_t bytes = 0;
  {
    tf::BlockWriter text(output);
    McsByteStream stream(*input, reading);
    const std::uint8_t* data = nullptr;
    while (std::int32_t count = stream.getMcsBytes(data, byteCountRoom(bytes))) {
      addByteCount(bytes, count, *input);
      char* p = text.reserve(static_cast<std::size_t>(count) * sizeof(ByteLine::text));
      for (std::int32_t i = 0; i < count; ++i) {
        const ByteLine& line = kByteLines[data[i]];
        std::memcpy(p, line.text, sizeof line.text);
        p += line.length;
      }
      text.commit(p);
    }
  }
  tf::msgPrint(tf::strFormat("MCS file [%s] has [%ld] bytes", input->path.c_str(), static_cast<long>(bytes)),
               tf::kBlankBefore, tf::To::Both);
  tf::closeChannel(*input);
}

void convMcs2Long(tf::Channel* input, tf::Channel& output, int numberFormat, ReaderOptions reading) {
  tf::checkNull(input, "convMcs2Long");
  startConversion(*input, output, "Converting MCS file", "unsigned 32-bit hex file", tf::kBlankAround);
  std::int32_t bytes = 0;
  std::int32_t words = 0;
  const auto convert = [&]<int kFormat>() {
    tf::BlockWriter text(output);
    std::uint32_t word = 0;
    int held = 0;  // bytes of `word` so far; a full word waits for the next byte
    const std::uint8_t* data = nullptr;
    // The words whose lines a run of bytes completes: at most one per four
    // of its bytes (a record's 255 at most, or a run's kRunBytes) and the
    // one held before.
    constexpr std::size_t kRunBytes = 4096;
    std::uint32_t lineWords[kRunBytes / 4 + 1];
    McsByteStream stream(*input, reading);
    while (std::int32_t count = stream.getMcsBytes(data, std::min(byteCountRoom(bytes), kRunBytes))) {
      addByteCount(bytes, count, *input);
      std::size_t lines = 0;
      // At most one line per four bytes and one for the word held before.
      char* out = text.reserve((static_cast<std::size_t>(count) / 4 + 1) * kWordLineMax);
      // A word's line: hex lines at once, decimal ones gathered in lineWords.
      const auto put = [&](std::uint32_t w) {
        if constexpr (kFormat == 0) {
          out = putWordLine<kFormat>(out, w);
          ++lines;
        } else {
          lineWords[lines++] = w;
        }
      };
      std::int32_t i = 0;
      const auto take = [&] {  // the word so far goes out, and a new one begins
        put(word);
        word = 0;
        held = 0;
      };
      if (held == 4) take();
      for (; held > 0 && held < 4 && i < count; ++i, ++held) word |= static_cast<std::uint32_t>(data[i]) << (8 * held);
      if (held == 4 && i < count) take();
      if (held == 0 && i < count) {
        // Whole words, each with a byte behind it, then the last one to four
        // bytes, held.
        const auto wordAt = [&](std::int32_t at) {
          std::uint32_t w = 0;
          if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&w, data + at, sizeof w);
          } else {
            w = static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
                static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
          }
          return w;
        };
        for (const std::int32_t end = i + 4 * ((count - i - 1) / 4); i < end; i += 4) put(wordAt(i));
        if (count - i == 4) {
          word = wordAt(i);
          held = 4;
        } else {
          for (; i < count; ++i, ++held) word |= static_cast<std::uint32_t>(data[i]) << (8 * held);
        }
      }
      // The lines go into the block before the next run is read, so that a
      // stop there leaves them in the output.
      words += static_cast<std::int32_t>(lines);
      if constexpr (kFormat != 0) out = putWordLines<kFormat>(out, lineWords, lines);
      text.commit(out);
    }
    if (held > 0) {
      text.commit(putWordLine<kFormat>(text.reserve(kWordLineMax), word));
      ++words;
    }
  };
  if (numberFormat == 0) {
    convert.operator()<0>();
  } else if (numberFormat == 2) {
    convert.operator()<2>();
  } else {
    convert.operator()<1>();
  }
  tf::msgPrint(tf::strFormat("MCS file [%s] has [%ld] words/[%ld] bytes", input->path.c_str(), static_cast<long>(words),
                             static_cast<long>(bytes)),
               tf::kBlankBefore, tf::To::Both);
  tf::closeChannel(*input);
}

std::int32_t readDecBlock(tf::Channel& input, McsRecord& block, TokenPath path) {
  if (input.eof()) return 0;
  std::int32_t stored = 0;
  std::uint8_t* out = block.data.data();
  while (stored < block.count) {
    if (path == TokenPath::Scan)
      stored += static_cast<std::int32_t>(tf::scanPlainTokens(input, tf::PlainTokens::DecimalBytes, out + stored,
                                                              static_cast<std::size_t>(block.count - stored)));
    if (stored == block.count) break;
    tf::xParseData(input, 2);
    if (inputExhausted(input)) break;
    out[stored++] = static_cast<std::uint8_t>(tf::parseDecimal(input.token()));
    if (input.eof()) break;  // that value ran up to the end of the input
  }
  if (stored < block.count) block.count = stored;
  return 1;
}

std::int32_t readLongBlock(tf::Channel& input, McsRecord& block, int numberFormat, TokenPath path) {
  if (input.eof()) return 0;
  std::int32_t stored = 0;
  const tf::PlainTokens plain = numberFormat == 0 ? tf::PlainTokens::HexWords : tf::PlainTokens::DecimalWords;
  while (block.count - stored >= 4) {
    if (path == TokenPath::Scan) {
      const auto room = static_cast<std::size_t>((block.count - stored) / 4);
      stored += static_cast<std::int32_t>(4 * tf::scanPlainTokens(input, plain, block.data.data() + stored, room));
    }
    if (block.count - stored < 4) break;
    tf::xParseData(input, 2);
    if (inputExhausted(input)) break;
    putWord(numberFormat == 0 ? hexWord(input) : decimalWord(input), stored, block);
    if (input.eof()) break;  // that value ran up to the end of the input
  }
  if (stored < block.count) block.count = stored;
  return 1;
}

void convDec2Mcs(tf::Channel* input, tf::Channel& output, std::int32_t recordBytes) {
  tf::checkNull(input, "convDec2Mcs");
  startConversion(*input, output, "Converting unsigned byte file", "MCS format");
  writeBlocksAsMcs(
      *input, output, [&](McsRecord& block) { return readDecBlock(*input, block); }, heldRecords(recordBytes));
}

void convLong2Mcs(tf::Channel* input, tf::Channel& output, int numberFormat, std::int32_t recordBytes) {
  tf::checkNull(input, "convLong2Mcs");
  startConversion(*input, output, "Converting unsigned 32-bit hex file", "MCS file", tf::kBlankAround);
  writeBlocksAsMcs(
      *input, output, [&](McsRecord& block) { return readLongBlock(*input, block, numberFormat); },
      heldRecords(recordBytes));
}

}  // namespace promwork
