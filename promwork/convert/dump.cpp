#include "promwork/convert/dump.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "common/block_writer.h"
#include "common/format.h"
#include "common/hex_text.h"
#include "common/kernels/bytes.h"
#include "common/kernels/hex_digits.h"
#include "common/messages.h"
#include "promwork/convert/hex_mcs.h"
#include "promwork/convert/text_out.h"
#include "promwork/mcs/bytestream.h"
#include "promwork/mcs/record.h"

namespace promwork {

namespace {

constexpr std::int32_t kHexBlockSize = 4096;

constexpr std::int32_t kMaxIndex = std::numeric_limits<std::int32_t>::max();

// The dump of one input: 16 bytes to a line in four groups of hexadecimal
// digits, then the same bytes as characters. It is fed the input's bytes in
// order and writes each line as its bytes arrive; a full line is closed by
// the byte after it (or by finish()).
class AsciiDump {
 public:
  AsciiDump(tf::Channel& output, const ReadRange& settings)
      : out_(output), readCount_(settings.readCount), readStart_(settings.readStart) {}

  // Writes the heading; false when the range's start is negative and nothing
  // more is to be written.
  bool heading(const char* fileKind, const std::string& path) {
    if (readCount_ < 0) {
      out_.append(tf::strFormat("Converting all bytes in %s file [%s] to ASCII", fileKind, path.c_str()).c_str());
      active_ = true;
      return true;
    }
    out_.append(tf::strFormat("Converting [%ld] bytes from addr [%ld] in %s file [%s] to ASCII",
                              static_cast<long>(readCount_), static_cast<long>(readStart_), fileKind, path.c_str())
                    .c_str());
    active_ = readStart_ >= 0;
    return active_;
  }

  // The most bytes take() is to get at once as a run of records: a dump
  // with no range stops when its index would pass the largest number, in
  // the record that passes it.
  std::size_t runLimit() const { return readStart_ == -1 ? static_cast<std::size_t>(kMaxIndex - j_) : kAnyRunLength; }

  // Takes the next `n` bytes of the input; false once the range is done and
  // no further byte is to be read.
  bool take(const std::uint8_t* bytes, std::size_t n, tf::Channel& input) {
    if (readStart_ == -1) {
      std::size_t room = static_cast<std::size_t>(kMaxIndex - j_);
      if (n <= room) {
        put(bytes, n);
        return true;
      }
      put(bytes, room);
      std::int32_t count = j_;
      addByteCount(count, 1, input);  // stops the run: the index would not fit
    }
    std::size_t k = 0;
    if (j_ < readStart_) {  // bytes before the range are read and passed over
      k = std::min(n, static_cast<std::size_t>(readStart_ - j_));
      j_ += static_cast<std::int32_t>(k);
      if (k == n) return true;
    }
    // The sum was checked against overflow before the dump began.
    const std::int32_t end = readStart_ + readCount_;
    if (j_ >= end) return false;
    std::size_t m = std::min(n - k, static_cast<std::size_t>(end - j_));
    put(bytes + k, m);
    return k + m == n;
  }

  // Completes the last line and writes the summary (nothing after a
  // heading that ended the dump).
  void finish() {
    if (!active_) return;
    if (b_ > 0) {
      char* p = out_.reserve(64);
      for (int q = b_; q < 16; ++q) {
        if (q == 4 || q == 8 || q == 12) {
          *p++ = ' ';
          column_[columnLength_++] = ' ';
        }
        *p++ = '.';
        *p++ = '+';
        column_[columnLength_++] = '-';
      }
      out_.commit(p);
      closeLine();
      out_.append("\n", 1);
    }
    out_.append(
        tf::strFormat("==> Processed [%ld] bytes\n", static_cast<long>(readCount_ >= 0 ? readCount_ : j_)).c_str());
  }

 private:
  // Dumps `n` bytes, j_ counting them.
  void put(const std::uint8_t* bytes, std::size_t n) {
    while (n > 0) {
      if (b_ == 16) closeLine();
      if (b_ == 0 && n > 16) {
        // Whole lines closed by the byte after them, their digits encoded
        // in one go.
        const std::size_t lines = std::min((n - 1) / 16, kRunLines);
        tf::encodeHexPairs(bytes, 16 * lines, digits_, false);
        tf::showChars(bytes, 16 * lines, shown_);
        for (std::size_t line = 0; line < lines; ++line) putClosedLine(digits_ + 32 * line, shown_ + 16 * line);
        bytes += 16 * lines;
        n -= 16 * lines;
        continue;
      }
      if (b_ == 0 && n == 16) {  // a whole line
        putLine(bytes);
        bytes += 16;
        n -= 16;
        continue;
      }
      std::size_t now = std::min(n, static_cast<std::size_t>(16 - b_));
      char* p = out_.reserve(64);
      std::size_t k = 0;
      if (b_ == 0) {
        p = putHead(p);
        p = putByte(p, bytes[k++]);
      }
      for (; k < now; ++k) {
        if ((b_ & 3) == 0) {
          *p++ = ' ';
          column_[columnLength_++] = ' ';
        }
        p = putByte(p, bytes[k]);
      }
      out_.commit(p);
      j_ += static_cast<std::int32_t>(now);
      bytes += now;
      n -= now;
    }
  }

  char* putByte(char* p, std::uint8_t byte) {
    column_[columnLength_++] = tf::kShownChar[byte];
    ++b_;
    return tf::putLowerHexPair(p, byte);
  }

  // The head of the line that starts at byte j_.
  char* putHead(char* p) const {
    std::memcpy(p, "\n[", 2);
    p = putHex8(p + 2, static_cast<std::uint32_t>(j_));
    std::memcpy(p, "h]: ", 4);
    return p + 4;
  }

  // A whole line's `width`-character pieces in four groups, a space between
  // groups: its digits in groups of eight, its characters in groups of four.
  template <int width>
  static char* putGroups(char* p, const char* pieces) {
    for (int group = 0; group < 4; ++group) {
      std::memcpy(p + (width + 1) * group, pieces + width * group, width);
      p[(width + 1) * group + width] = ' ';
    }
    return p + 4 * (width + 1) - 1;
  }

  // The 16 bytes of a line that starts with the first of them. A byte at a
  // time: for a single line that costs less than a call of each kernel.
  void putLine(const std::uint8_t* bytes) {
    char* p = putHead(out_.reserve(64));
    char* c = column_;
    for (int group = 0; group < 4; ++group) {
      if (group > 0) {
        *p++ = ' ';
        *c++ = ' ';
      }
      for (int i = 0; i < 4; ++i) {
        std::uint8_t byte = bytes[4 * group + i];
        p = tf::putLowerHexPair(p, byte);
        *c++ = tf::kShownChar[byte];
      }
    }
    out_.commit(p);
    columnLength_ = 19;
    b_ = 16;
    j_ += 16;
  }

  // The 16 bytes of a line that starts with the first of them, from their
  // digits and characters, and its close.
  void putClosedLine(const char* digits, const char* shown) {
    char* p = out_.reserve(96);
    p = putGroups<8>(putHead(p), digits);
    std::memcpy(p, " |=> [  ", 8);
    p = putGroups<4>(p + 8, shown);
    std::memcpy(p, "  ]", 3);
    out_.commit(p + 3);
    j_ += 16;
  }

  void closeLine() {
    char* p = out_.reserve(40);
    std::memcpy(p, " |=> [  ", 8);
    p += 8;
    std::memcpy(p, column_, sizeof column_);  // all of it: the reserve has room
    p += columnLength_;
    std::memcpy(p, "  ]", 3);
    out_.commit(p + 3);
    b_ = 0;
    columnLength_ = 0;
  }

  static constexpr std::size_t kRunLines = 256;  // lines encoded at a time

  tf::BlockWriter out_;
  char digits_[32 * kRunLines];
  char shown_[16 * kRunLines];
  const std::int32_t readCount_;
  const std::int32_t readStart_;
  std::int32_t j_ = 0;    // index of the next byte of the input
  int b_ = 0;             // bytes on the line being built
  char column_[24] = {};  // the characters of the line being built (19 at most)
  int columnLength_ = 0;
  bool active_ = false;
};

// Refuses a range whose end does not fit the 32-bit byte index.
void checkRange(const ReadRange& settings) {
  if (settings.readStart == -1) return;
  std::int64_t end = static_cast<std::int64_t>(settings.readStart) + settings.readCount;
  if (end > kMaxIndex || end < std::numeric_limits<std::int32_t>::min())
    tf::reportError(tf::strFormat("(promwork) -readrange X Y: X [%ld] + Y [%ld] is out of the 32-bit range",
                                  static_cast<long>(settings.readCount), static_cast<long>(settings.readStart)));
}

// Both dumps: the range check, the heading, the bytes `feed` hands to the
// dump (it stops when the range is done), the closing line.
template <typename Feed>
void runDump(const char* operation, const char* kind, tf::Channel* input, tf::Channel& output,
             const ReadRange& settings, Feed feed) {
  if (input == nullptr) {
    tf::msgPrint(tf::strFormat("%s NULL inp channel", operation), tf::kBlankBefore, tf::To::Both);
    return;
  }
  checkRange(settings);
  input->attach(tf::openChannel(input->path, "r"));
  AsciiDump dump(output, settings);
  if (dump.heading(kind, input->path)) feed(*input, dump);
  tf::closeChannel(*input);
  dump.finish();
}

}  // namespace

void convHex2Ascii(tf::Channel* input, tf::Channel& output, const ReadRange& settings) {
  runDump("convHex2Ascii", "HEX", input, output, settings, [](tf::Channel& in, AsciiDump& dump) {
    McsRecord block;
    block.count = kHexBlockSize;
    block.data.assign(kHexBlockSize, 0);
    while (readHexBlock(in, block) == 1)
      if (!dump.take(block.data.data(), static_cast<std::size_t>(block.count), in)) break;
  });
}

void convMcs2Ascii(tf::Channel* input, tf::Channel& output, const ReadRange& settings, ReaderOptions reading) {
  runDump("convMcs2Ascii", "MCS", input, output, settings, [reading](tf::Channel& in, AsciiDump& dump) {
    McsByteStream stream(in, reading);
    const std::uint8_t* data = nullptr;
    while (std::int32_t count = stream.getMcsBytes(data, dump.runLimit()))
      if (!dump.take(data, static_cast<std::size_t>(count), in)) break;
  });
}

}  // namespace promwork
