/*
 * Builds a full PROM image from a bitstream in two passes over the same input. The first pass
 * counts the bits to find where the bitstream ends and how many rows it fills; the second copies
 * just those bytes, pads the last row and appends marked rows for user data. The input therefore
 * has to be reopened between the passes.
 */
#include "promwork/assemble/rwinfo.h"

#include <algorithm>
#include <array>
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

// Example: a bitstream of 1300 bytes takes (1300 + 511) / 512 = 3 rows, with 276 bytes in the last
// one and 236 bytes of padding. With promRows at 8, rows 3 to 7 become user rows.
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
  // At least one user row must remain, because the last row carries the row count.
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
    // The last run may reach into the padding after the bitstream, so it is cut to the bytes still
    // wanted.
    const long taken = std::min(static_cast<long>(n), bitstreamBytes - copied);
    writer.put(std::span(bytes, static_cast<std::size_t>(taken)));
    copied += taken;
  }
  // The rest of the bitstream's last row is 0xFF; each user row starts with
  // two markers, and the last one holds the number of bitstream rows.
  std::array<std::uint8_t, kRowBytes> row;
  row.fill(0xFF);
  // A remainder of 0 means the last row is already full; without the test a whole extra row of
  // 0xFF would be written.
  if (lastRowBytes > 0) writer.put(std::span(row.data(), static_cast<std::size_t>(kRowBytes - lastRowBytes)));
  row[0] = row[1] = kRowMarker;
  for (long n = bitstreamRows; n < promRows; ++n) {
    // The count is stored high byte first: 300 rows, 0x012C, give 0x01 and 0x2C.
    if (n == promRows - 1) {
      row[10] = static_cast<std::uint8_t>(bitstreamRows >> 8);
      row[11] = static_cast<std::uint8_t>(bitstreamRows);
    }
    writer.put(row);
  }
  writer.finish();
  return 1;
}

}  // namespace promwork
