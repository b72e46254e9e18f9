#include "promwork/convert/rewrite.h"

#include <array>
#include <cstring>

#include "common/block_writer.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/simd.h"
#include "common/text_kernels.h"
#include "promwork/mcs/bytestream.h"
#include "promwork/mcs/record.h"
#include "promwork/mcs/writer.h"

namespace promwork {

namespace {

// Takes the next record to rewrite: every record to the end of the file,
// also after the end-of-file record; but text after the end-of-file record
// (a compiler's comment line) ends the records there with a warning.
bool nextRecordToRewrite(tf::Channel& input, McsRecord& record, ReaderOptions reading, bool& endRecordSeen) {
  std::int32_t result =
      readMcsRecord(input, record, reading, endRecordSeen ? OtherText::EndsInput : OtherText::IsAnError);
  if (result == kOtherText) {
    tf::reportWarning("Text after the end-of-file record; the rest of the file is not rewritten", &input, 1);
    return false;
  }
  if (result == 1 && record.type == kEofRecord) endRecordSeen = true;
  return result == 1;
}

// Formats the record's line at the end of the output block. Data records
// with `remake` set get a checksum computed anew; every other record keeps
// the checksum the reader left.
void putRecordLine(tf::BlockWriter& out, const McsRecord& record, bool remake) {
  char* at = out.reserve(kMaxRecordLine);
  out.commit(at + formatRecordLine(at, static_cast<std::uint8_t>(record.count),
                                   static_cast<std::uint16_t>(record.address), static_cast<std::uint8_t>(record.type),
                                   record.data.data(), remake ? -1 : record.checksum));
}

// Data records pass through `change` (bytes, n), which changes their bytes
// in place, and get their checksums computed anew; without a change, and for
// every other record, the bytes and the checksum the reader left stay. The
// lines go out in large blocks, and what was formatted goes out also when a
// stop unwinds through here.
template <typename Change>
void rewriteRecords(tf::Channel& input, tf::Channel& output, ReaderOptions reading, Change change) {
  McsRecord record;
  tf::BlockWriter out(output);
  const auto rewrite = [&](const McsRecord&) {  // the record just read
    const bool data = record.type == kDataRecord && change(record.data.data(), record.data.size());
    putRecordLine(out, record, data);
  };
  bool endRecordSeen = false;
  while (nextRecordToRewrite(input, record, reading, endRecordSeen)) {
    rewrite(record);
    // The plain data records that follow, in one call.
    readDataRecords(input, record, reading, rewrite);
  }
}

constexpr std::uint64_t kLanes = 0x0101010101010101u;  // times a byte: that byte in every lane

// Eight bytes at a time in a 64-bit word; no bit crosses into another byte.
std::uint64_t loadWord(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

void storeWord(std::uint8_t* bytes, std::uint64_t word) { std::memcpy(bytes, &word, sizeof word); }

// reverseBits in every byte: nibbles, then pairs, then single bits swapped.
std::uint64_t reverseWord(std::uint64_t w) {
  w = (w >> 4 & kLanes * 0x0F) | (w & kLanes * 0x0F) << 4;
  w = (w >> 2 & kLanes * 0x33) | (w & kLanes * 0x33) << 2;
  return (w >> 1 & kLanes * 0x55) | (w & kLanes * 0x55) << 1;
}

// The bits of each byte that a left rotation by n (0 to 7) moves up, and
// those it carries round to the bottom.
std::uint64_t risingBits(unsigned n) { return kLanes * (0xFFu >> n); }
std::uint64_t wrappingBits(unsigned n) { return kLanes * (0xFFu >> (8 - n)); }

// rotateLeft by n (0 to 7) in every byte.
std::uint64_t rotateWord(std::uint64_t w, unsigned n) {
  return (w & risingBits(n)) << n | (w >> (8 - n) & wrappingBits(n));
}

#ifdef TF_SSE2_KERNELS
__m128i load16(const std::uint8_t* bytes) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)); }

void store16(std::uint8_t* bytes, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), v); }

// reverseWord on sixteen bytes; the 16-bit shifts move bits across bytes
// only where the masks clear them.
__m128i reverse16(__m128i x) {
  const __m128i nibbles = _mm_set1_epi8(0x0F);
  const __m128i pairs = _mm_set1_epi8(0x33);
  const __m128i singles = _mm_set1_epi8(0x55);
  x = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 4), nibbles), _mm_slli_epi16(_mm_and_si128(x, nibbles), 4));
  x = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 2), pairs), _mm_slli_epi16(_mm_and_si128(x, pairs), 2));
  return _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 1), singles), _mm_slli_epi16(_mm_and_si128(x, singles), 1));
}
#endif

}  // namespace

void reverseBitsOf(std::uint8_t* bytes, std::size_t n) {
  if (!tf::vectorKernelsActive()) return scalar::reverseBitsOf(bytes, n);
  std::size_t i = 0;
#ifdef TF_SSE2_KERNELS
  for (; i + 16 <= n; i += 16) store16(bytes + i, reverse16(load16(bytes + i)));
#endif
  for (; i + 8 <= n; i += 8) storeWord(bytes + i, reverseWord(loadWord(bytes + i)));
  scalar::reverseBitsOf(bytes + i, n - i);
}

void rotateLeftOf(std::uint8_t* bytes, std::size_t n, int bits) {
  if (!tf::vectorKernelsActive()) return scalar::rotateLeftOf(bytes, n, bits);
  const unsigned by = static_cast<unsigned>(bits) & 7u;
  std::size_t i = 0;
#ifdef TF_SSE2_KERNELS
  const __m128i rising = _mm_set1_epi8(static_cast<char>(0xFFu >> by));
  const __m128i wrapping = _mm_set1_epi8(static_cast<char>(0xFFu >> (8 - by)));
  const __m128i up = _mm_cvtsi32_si128(static_cast<int>(by));
  const __m128i down = _mm_cvtsi32_si128(static_cast<int>(8 - by));
  for (; i + 16 <= n; i += 16) {
    const __m128i x = load16(bytes + i);
    store16(bytes + i,
            _mm_or_si128(_mm_sll_epi16(_mm_and_si128(x, rising), up), _mm_and_si128(_mm_srl_epi16(x, down), wrapping)));
  }
#endif
  for (; i + 8 <= n; i += 8) storeWord(bytes + i, rotateWord(loadWord(bytes + i), by));
  scalar::rotateLeftOf(bytes + i, n - i, bits);
}

namespace scalar {

void reverseBitsOf(std::uint8_t* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) bytes[i] = reverseBits(bytes[i]);
}

void rotateLeftOf(std::uint8_t* bytes, std::size_t n, int bits) {
  for (std::size_t i = 0; i < n; ++i) bytes[i] = rotateLeft(bytes[i], bits);
}

}  // namespace scalar

namespace {

// For each matcher state and byte: the state after the byte's eight bits,
// least significant first, or kPatternFound when the pattern ends in it.
using PatternTable = std::array<std::array<std::uint8_t, 256>, 4>;

const PatternTable& patternTable() {
  static const PatternTable table = [] {
    PatternTable t{};
    for (int start = 0; start < 4; ++start) {
      for (int byte = 0; byte < 256; ++byte) {
        int state = start;
        for (int bit = 0; bit < 8 && state != kPatternFound; ++bit) state = nextPatternState(state, (byte >> bit) & 1);
        t[static_cast<std::size_t>(start)][static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(state);
      }
    }
    return t;
  }();
  return table;
}

// The number of the first data byte, counted from 0, in which the pattern
// ends; the first eight bytes are passed over. -1 when there is none.
long long findPattern(tf::Channel& channel, ReaderOptions reading) {
  const PatternTable& table = patternTable();
  McsByteStream stream(channel, reading);
  std::uint8_t byte = 0;
  if (stream.getMcsByte(byte) != 1) return -1;
  int state = 0;
  for (long long number = 0;; ++number) {
    if (number >= 8) {
      state = table[static_cast<std::size_t>(state)][byte];
      if (state == kPatternFound) return number;
    }
    if (stream.getMcsByte(byte) != 1) return -1;
  }
}

}  // namespace

std::uint8_t reverseBits(std::uint8_t byte) {
  unsigned b = byte;
  b = (b & 0xF0u) >> 4 | (b & 0x0Fu) << 4;
  b = (b & 0xCCu) >> 2 | (b & 0x33u) << 2;
  b = (b & 0xAAu) >> 1 | (b & 0x55u) << 1;
  return static_cast<std::uint8_t>(b);
}

std::uint8_t rotateLeft(std::uint8_t byte, int bits) {
  unsigned n = static_cast<unsigned>(bits) & 7u;
  return static_cast<std::uint8_t>((byte << n | byte >> (8u - n)) & 0xFFu);
}

int nextPatternState(int state, int bit) {
  switch (state) {
    case 0: return bit == 0 ? 1 : 0;
    case 1: return bit == 0 ? 2 : 0;
    case 2: return bit == 0 ? 2 : 3;
    case 3: return bit == 0 ? kPatternFound : 0;
    default: return state;
  }
}

void recalcMcsChecksums(tf::Channel* input, tf::Channel& output, ReaderOptions reading) {
  input->attach(tf::openChannel(input->path, "r"));
  tf::msgPrint(tf::strFormat("Verifying and recalculating checksum of records in MCS file [%s]", input->path.c_str()),
               tf::kBlankBefore, tf::To::Both);
  rewriteRecords(*input, output, reading, [](std::uint8_t*, std::size_t) { return false; });
  tf::closeChannel(*input);
}

void reverseMcsBytes(tf::Channel* input, tf::Channel& output, ReaderOptions reading) {
  input->attach(tf::openChannel(input->path, "r"));
  tf::msgPrint(tf::strFormat("Reversing bytes in MCS file [%s]", input->path.c_str()), tf::kBlankBefore, tf::To::Both);
  rewriteRecords(*input, output, reading, [](std::uint8_t* bytes, std::size_t n) {
    reverseBitsOf(bytes, n);
    return true;
  });
  tf::closeChannel(*input);
}

void rotateMcsBytes(tf::Channel* input, tf::Channel& output, int bits, ReaderOptions reading) {
  input->attach(tf::openChannel(input->path, "r"));
  tf::msgPrint(tf::strFormat("Left rotating bytes in MCS file [%s] by [%ld] bit positions", input->path.c_str(),
                             static_cast<long>(bits)),
               tf::kBlankBefore, tf::To::Both);
  rewriteRecords(*input, output, reading, [bits](std::uint8_t* bytes, std::size_t n) {
    rotateLeftOf(bytes, n, bits);
    return true;
  });
  tf::closeChannel(*input);
  tf::closeOrStop(output);
  tf::reopenChannel(output, "r");
  tf::msgPrint(tf::strFormat("Searching for \"0010\" (LSB -> MSB) in rotated MCS file [%s]", output.path.c_str()),
               tf::kBlankBefore, tf::To::Both);
  long long found = findPattern(output, reading);
  if (found >= 0)
    tf::msgPrint(tf::strFormat("- Pattern \"0010\" found around byte [%llX]", found), tf::kBlankBefore, tf::To::Both);
  else tf::msgPrint("- Pattern \"0010\" not found", tf::kBlankBefore, tf::To::Both);
  tf::closeChannel(output);
}

}  // namespace promwork
