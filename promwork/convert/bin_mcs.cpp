/*
 * Joins binary files into one MCS file, leaving out the BIT header of those that have one.
 * bin2mcsOptions turns the settings into numbers, and convertBinariesToMcs then works in two
 * rounds: the first opens each input to check its header and take its size, placeBinaries assigns
 * the addresses, and the second opens the inputs again and streams their data to the writer.
 * Refusals over headers or placement thus come before the writer is created.
 */
#include "promwork/convert/bin_mcs.h"

#include <algorithm>

#include "common/bit_header.h"
#include "common/bitstream_input.h"
#include "common/format.h"
#include "common/messages.h"
#include "promwork/check/report.h"
#include "promwork/mcs/writer.h"

namespace promwork {

namespace {

// One past the last address, 0xFFFFFFFF; an end address may equal it.
constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;

// The fields a BIT header names, as the console shows them.
std::string headerNames(const tf::BitHeader& header) {
  std::string names;
  for (const auto& [label, text] : header.named()) {
    // A field without a value is left out; when none has one, the fixed text at the end stands in.
    if (!*text) continue;
    if (!names.empty()) names += ", ";
    names += tf::strFormat("%s [%s]", label, (*text)->c_str());
  }
  return names.empty() ? std::string("no design, part, date or time") : names;
}

// The bytes of the input to write (those after a BIT header); a header that
// is broken or whose data length is not the bytes after it stops the run.
std::uint64_t dataBytesToWrite(const tf::Channel& input, const tf::BitstreamInput& file) {
  // Only a broken header or a wrong length stops the run; an input without a header passes on with
  // the reader's own count.
  const tf::BitHeaderRead& read = file.header();
  if (read.kind == tf::BitHeaderRead::Kind::Broken)
    tf::stopOnFileError(tf::FileProblem::Other,
                        tf::strFormat("[%s]: %s", input.path.c_str(), tf::describeBitHeaderError(read.error).c_str()));
  if (read.kind == tf::BitHeaderRead::Kind::Header && !read.lengthMatches())
    tf::stopOnFileError(
        tf::FileProblem::Other,
        tf::strFormat("[%s]: the BIT header's data length [%llu] does not match the [%llu] bytes after the header, "
                      "which ends at offset %llu",
                      input.path.c_str(), static_cast<unsigned long long>(read.header.dataLength),
                      static_cast<unsigned long long>(read.dataBytes),
                      static_cast<unsigned long long>(read.header.headerBytes)));
  return read.dataBytes;
}

// Stops the run for the input `placement` refuses: `input` of `bytes` bytes,
// after the data placed before it, which ends before `limit`.
[[noreturn]] void placementError(const tf::Channel& input, const Placement& placement, std::uint64_t bytes,
                                 std::uint64_t limit) {
  // Needs refusedAt to be set, which placeBinaries does for each refusal.
  const std::string at = hexAddress(*placement.refusedAt);
  if (placement.pastTop)
    tf::stopOnFileError(tf::FileProblem::Other,
                        tf::strFormat("[%s]: [%llu] bytes from addr [%s] run past addr [0xFFFFFFFF], the last of an "
                                      "MCS file",
                                      input.path.c_str(), static_cast<unsigned long long>(bytes), at.c_str()));
  // Reached only when the address lies below limit, so limit is at least 1 and limit - 1 cannot
  // wrap.
  tf::stopOnFileError(
      tf::FileProblem::Other,
      tf::strFormat("[%s]: its segment addr puts it at [%s], inside the data placed before it, up to [%s]",
                    input.path.c_str(), at.c_str(), hexAddress(limit - 1).c_str()));
}

}  // namespace

// Offsets count from base, not from the previous input, and inputs beyond the last offset follow
// directly on the one before. With base 0x1000, sizes 0x100, 0x80, 0x40 and offsets 0, 0x200, the
// addresses are 0x1000, 0x1200 and 0x1280. Offsets beyond the number of inputs are ignored.
Placement placeBinaries(std::span<const std::uint64_t> sizes, std::uint64_t base,
                        std::span<const std::uint64_t> offsets) {
  Placement placement;
  std::uint64_t next = base;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    const std::uint64_t address = k < offsets.size() ? base + offsets[k] : next;
    const bool below = address < next;
    // Compares the size with the room left, and tests the address first so that the subtraction
    // cannot wrap. At 0xFFFFFFF0 a size of 0x10 just fits and 0x11 is refused; an empty input may
    // sit at 2^32 itself.
    placement.pastTop = !below && (address > kAddressSpace || sizes[k] > kAddressSpace - address);
    if (below || placement.pastTop) {
      placement.refusedAt = address;
      // Stopping here leaves addresses with one entry for each input accepted, so its size is the
      // index of the refused one.
      break;
    }
    placement.addresses.push_back(address);
    next = address + sizes[k];
  }
  return placement;
}

Bin2McsOptions bin2mcsOptions(const RunSettings& settings) {
  Bin2McsOptions options;
  options.base = static_cast<std::uint64_t>(settings.base);
  options.recordBytes = mcsRecordBytes(settings);
  for (const std::string& word : settings.segAddrWords) {
    // The limit covers the offset alone; base plus offset may still pass the top, which
    // placeBinaries catches.
    const std::optional<std::uint64_t> offset = parseCheckNumber(word, kAddressSpace - 1);
    if (!offset)
      tf::reportError(tf::strFormat(
          "promwork: invalid segment addr [%s]\n    => use decimal or hex (0xNNNN) format, 0 to 0xFFFFFFFF",
          word.c_str()));
    options.offsets.push_back(*offset);
  }
  return options;
}

void convertBinariesToMcs(tf::ChannelList& inputs, tf::Channel& output, const Bin2McsOptions& options) {
  tf::msgPrint(tf::strFormat("Converting [%llu] binary file(s) to MCS file [%s]",
                             static_cast<unsigned long long>(inputs.size()), output.path.c_str()),
               tf::kBlankAround, tf::To::Both);
  // Every input's header and size first: nothing is written for a run that is refused.
  std::vector<std::uint64_t> sizes;
  for (const tf::ChannelPtr& input : inputs) {
    input->attach(tf::openChannel(input->path, "r"));
    tf::BitstreamInput file(*input);
    sizes.push_back(dataBytesToWrite(*input, file));
    // Closed again at once, so that the inputs are not all open together; the second round reopens
    // each by its path.
    tf::closeChannel(*input);
  }
  const Placement placement = placeBinaries(sizes, options.base, options.offsets);
  if (placement.refusedAt) {
    const std::size_t k = placement.addresses.size();
    // The limit handed over is the end of the previous input, or the base when the first input is
    // refused.
    placementError(*inputs[k], placement, sizes[k], k == 0 ? options.base : placement.addresses[k - 1] + sizes[k - 1]);
  }

  McsWriter writer(output, McsWriter::Notes{.recordBytes = options.recordBytes});
  // Starts at 0, so an input placed at address 0 gets no moveTo.
  std::uint64_t written = 0;  // the address after the last byte put
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    tf::Channel& input = *inputs[k];
    const std::uint64_t address = placement.addresses[k];
    input.attach(tf::openChannel(input.path, "r"));
    tf::BitstreamInput file(input);
    const tf::BitHeaderRead& read = file.header();
    if (read.kind == tf::BitHeaderRead::Kind::Header) {
      tf::msgPrint(tf::strFormat("-> [%s]: skipped the BIT header of [%llu] bytes", input.path.c_str(),
                                 static_cast<unsigned long long>(read.header.headerBytes)),
                   tf::kProgressThenLine, tf::To::Both);
      tf::msgPrint("   " + headerNames(read.header), tf::kLine, tf::To::Both);
    }
    if (sizes[k] == 0)
      tf::msgPrint(tf::strFormat("-> [%s]: no bytes, at addr [%s]", input.path.c_str(), hexAddress(address).c_str()),
                   tf::kProgressThenLine, tf::To::Both);
    else
      tf::msgPrint(tf::strFormat("-> [%s]: [%llu] bytes at addr [%s : %s]", input.path.c_str(),
                                 static_cast<unsigned long long>(sizes[k]), hexAddress(address).c_str(),
                                 hexAddress(address + sizes[k] - 1).c_str()),
                   tf::kProgressThenLine, tf::To::Both);
    // The writer moves on over a gap only: inputs that follow one another share records.
    if (sizes[k] > 0 && address != written) writer.moveTo(static_cast<std::uint32_t>(address));
    // No more than the bytes placed, should the file have changed since its size was read.
    std::uint64_t left = sizes[k];
    // Ends at whichever comes first, the end of the file or the size placed, so an input that has
    // grown cannot run into the next one's addresses.
    for (std::span<const std::uint8_t> piece = file.next(); !piece.empty() && left > 0; piece = file.next()) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), left));
      writer.put(piece.first(n));
      left -= n;
    }
    // Counts the bytes really put. If an input of 0x100 bytes at 0 yields only 0xF0, written
    // becomes 0xF0, and the next input at 0x100 is seen as lying after a gap and gets its moveTo.
    if (left < sizes[k]) written = address + (sizes[k] - left);
    tf::closeChannel(input);
  }
  // Called once after the last input, not per input, because adjoining inputs may share a record.
  writer.finish();
}

}  // namespace promwork
