#include "promwork/assemble/rwinfo.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "common/format.h"
#include "common/messages.h"
#include "promwork/assemble/bitcount.h"
#include "promwork/mcs/bytestream.h"
#include "promwork/mcs/writer.h"

namespace promwork {

namespace {

constexpr long kRowBytes = 512;  // 4096 bits
constexpr std::uint8_t kRowMarker = 0xC9;

}  // namespace

int addRWinfo(tf::Channel* input, tf::Channel& output, long promRows, ReaderOptions reading, std::int32_t recordBytes) {
  if (input == nullptr) {
    tf::msgPrint("addRWinfo NULL inp channel", tf::kBlankBefore, tf::To::Both);
    return 0;
  }
  input->attach(tf::openChannel(input->path, "r"));
  tf::msgPrint(tf::strFormat("Calculating [%s] bitstream size", input->path.c_str()), tf::kBlankAround, tf::To::Both);

  // Every value below fits 32 bits: countMcsBits keeps total * 8 in range.
  const McsBitCount count = countMcsBits(*input, reading, true);
  const long total = static_cast<long>(count.total);
  const long bitstreamBytes = static_cast<long>(countedBytes(count.bits));
  const long bits = bitstreamBytes * 8;
  tf::msgPrint(tf::strFormat("==> Counted [%ld", bits), tf::kText, tf::To::Both);
  if (bitstreamBytes == total) tf::msgPrint("] bits", tf::kLine, tf::To::Both);
  else tf::msgPrint(tf::strFormat(" of %ld] bits", total * 8), tf::kLine, tf::To::Both);

  const long bitstreamRows = (bitstreamBytes + kRowBytes - 1) / kRowBytes;
  if (bitstreamRows >= promRows) {
    tf::msgPrint(tf::strFormat("==> [%s] uses [%ld of %ld] PROM rows for bitstream data", input->path.c_str(),
                               bitstreamRows, promRows),
                 tf::kProgressThenLine, tf::To::Both);
    return 0;
  }
  const long userRows = promRows - bitstreamRows;
  tf::msgPrint(tf::strFormat("==> [%ld of %ld] rows available for user data", userRows, promRows),
               tf::kProgressThenLine, tf::To::Both);
  tf::msgPrint("    - each row has 31 user data blocks w/ 128 bits/block", tf::kProgressThenLine, tf::To::Both);
  tf::msgPrint(tf::strFormat("    - max [%ld] user data blocks available", userRows * 31), tf::kProgressThenLine,
               tf::To::Both);

  const long lastRowBytes = bitstreamBytes % kRowBytes;
  tf::reopenChannel(*input, "r");
  McsByteStream stream(*input, reading);

  // The read-write image leaves the console's progress line as it is.
  McsWriter writer(output, McsWriter::Notes{.progressEnd = false, .recordBytes = recordBytes});
  const std::uint8_t* bytes = nullptr;
  for (long copied = 0; copied < bitstreamBytes;) {
    const std::int32_t n = stream.getMcsBytes(bytes);
    if (n == 0)
      tf::reportError(tf::strFormat("[%s] only has [%ld] of [%ld] bits", input->path.c_str(), copied * 8, bits));
    const long taken = std::min(static_cast<long>(n), bitstreamBytes - copied);
    writer.put(std::span(bytes, static_cast<std::size_t>(taken)));
    copied += taken;
  }
  if (lastRowBytes > 0)
    for (long i = lastRowBytes; i < kRowBytes; ++i) writer.put(std::uint8_t{0xFF});
  for (long row = bitstreamRows; row < promRows; ++row) {
    const bool lastRow = row == promRows - 1;
    for (long i = 0; i < kRowBytes; ++i) {
      std::uint8_t value = 0xFF;
      if (i < 2) value = kRowMarker;
      else if (lastRow && i == 10) value = static_cast<std::uint8_t>(bitstreamRows >> 8);
      else if (lastRow && i == 11) value = static_cast<std::uint8_t>(bitstreamRows);
      writer.put(value);
    }
  }
  writer.finish();
  return 1;
}

}  // namespace promwork
