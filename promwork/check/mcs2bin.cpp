#include "promwork/check/mcs2bin.h"

#include <optional>

#include "common/format.h"
#include "common/messages.h"
#include "common/run_context.h"
#include "promwork/check/image_reader.h"
#include "promwork/check/placement.h"
#include "promwork/check/report.h"

namespace promwork {

namespace {

void consoleLine(const std::string& text) { tf::msgPrint(text, tf::kLine, tf::To::Both); }

// Hands the raw image to the output.
struct OutputSink {
  tf::Channel* output;
  void operator()(const std::uint8_t* bytes, std::size_t n) const {
    output->write(reinterpret_cast<const char*>(bytes), n);
  }
};

// The output as the front end created it: empty.
void emptyOutput(tf::Channel& output) { tf::reopenChannel(output, "wb"); }

// Writes the pieces of the streaming read as they come, as long as they
// keep above the base and within the size limit: the first that does not
// stops the writing (the refusal follows once the whole layout is known).
class StreamWriter {
 public:
  StreamWriter(tf::Channel& output, const Mcs2BinOptions& options) : output_(output), options_(options) {}

  void take(const DataPiece& piece) {
    if (!writing_) return;
    if (!placer_) {
      base_ = options_.base.value_or(piece.address);
      placer_.emplace(base_, options_.fill, OutputSink{&output_});
    }
    writing_ = piece.address + piece.count <= base_ + options_.maxSize &&
               placer_->place(piece.address, piece.bytes, piece.count);
  }
  /// Whether every piece was written.
  bool wroteAll() const { return writing_; }

 private:
  tf::Channel& output_;
  const Mcs2BinOptions& options_;
  std::optional<BytePlacer<OutputSink>> placer_;
  std::uint64_t base_ = 0;
  bool writing_ = true;
};

// What reading a file whose records go back found: where records share
// addresses the later one's bytes are kept, as -info counts them.
void reportOutOfOrder(const ImageScan& scan) {
  consoleLine("==> records out of address order: the file was read whole into memory");
  if (scan.overlaps.empty()) return;
  const RecordOverlap& first = scan.overlaps.front();
  consoleLine(tf::strFormat(
      "==> %llu pair(s) of records share addresses, the later record's bytes written; the first at [%s], lines %lld "
      "and %lld",
      static_cast<unsigned long long>(scan.overlaps.size()), hexAddress(first.address).c_str(),
      static_cast<long long>(first.lines[0]), static_cast<long long>(first.lines[1])));
}

// The raw image of the layout from `base`; refuses one that begins above
// the data or passes the size limit.
PlacementTally planOrStop(const std::string& name, const ImageLayout& layout, std::uint64_t base,
                          std::uint64_t maxSize) {
  const std::uint64_t low = *layout.low();
  if (base > low)
    tf::reportError(tf::strFormat("MCS file [%s] holds bytes below -base [%s], the first at [%s]", name.c_str(),
                                  hexAddress(base).c_str(), hexAddress(low).c_str()));
  const PlacementTally plan = planPlacement(layout, base);
  if (plan.bytes > maxSize)
    tf::reportError(
        tf::strFormat("MCS file [%s] spans [%s -> %s]: its image from [%s] takes %llu bytes, over -maxsize %llu\n"
                      "    => to write it, raise the limit: -maxsize %llu",
                      name.c_str(), hexAddress(low).c_str(), hexAddress(*layout.high()).c_str(),
                      hexAddress(base).c_str(), static_cast<unsigned long long>(plan.bytes),
                      static_cast<unsigned long long>(maxSize), static_cast<unsigned long long>(plan.bytes)));
  return plan;
}

void reportWritten(const std::string& name, const std::string& outputName, const ImageLayout& layout,
                   std::uint64_t base, const PlacementTally& plan, std::uint8_t fill) {
  const std::string high = hexAddress(*layout.high());
  consoleLine(tf::strFormat("==> MCS file [%s] has data at [%s -> %s]", name.c_str(), hexAddress(*layout.low()).c_str(),
                            high.c_str()));
  consoleLine(tf::strFormat("==> wrote [%llu] bytes for [%s -> %s] to [%s]",
                            static_cast<unsigned long long>(plan.bytes), hexAddress(base).c_str(), high.c_str(),
                            outputName.c_str()));
  if (plan.leadFill > 0)
    consoleLine(tf::strFormat("==> filled %llu bytes with 0x%02X before the lowest address, from -base [%s]",
                              static_cast<unsigned long long>(plan.leadFill), fill, hexAddress(base).c_str()));
  consoleLine(tf::strFormat("==> filled %llu bytes in %llu gaps with 0x%02X",
                            static_cast<unsigned long long>(plan.gapFill), static_cast<unsigned long long>(plan.gaps),
                            fill));
}

}  // namespace

int writeBinaryImage(tf::ChannelList& inputs, tf::Channel& output, const Mcs2BinOptions& options) {
  requireInputs(inputs.size(), 1, "-mcs2bin needs exactly 1 input file");
  tf::Channel& input = *inputs[0];
  showReading(input.path);
  // One reading writes the image of a file whose records ascend as it goes;
  // a file whose records go back is read again, whole, into memory. Either
  // way the output is empty again when the image is refused, when the file
  // turns out to be damaged, or before the image from memory is written.
  SparseImage image;
  StreamWriter stream(output, options);
  ImageScan scan;
  try {
    scan = scanImage(input, options.testChecksums ? BadChecksum::Stop : BadChecksum::Ignore,
                     LayoutAccumulator::rangesOnly(), image, [&stream](const DataPiece& piece) { stream.take(piece); });
  } catch (const tf::RunStop&) {
    emptyOutput(output);
    throw;
  }
  if (!scan.ascending || !stream.wroteAll()) emptyOutput(output);
  if (!scan.ascending) reportOutOfOrder(scan);
  const ImageLayout& layout = scan.layout;
  if (layout.ranges.empty()) {
    consoleLine(
        tf::strFormat("==> MCS file [%s] has no data bytes: [%s] left empty", input.path.c_str(), output.path.c_str()));
    return 1;
  }
  const std::uint64_t base = options.base.value_or(*layout.low());
  const PlacementTally plan = planOrStop(input.path, layout, base, options.maxSize);
  if (!scan.ascending) {
    BytePlacer placer(base, options.fill, OutputSink{&output});
    image.walk([&placer](std::uint64_t address, const std::uint8_t* bytes, std::size_t n) {
      placer.place(address, bytes, n);
    });
  }
  reportWritten(input.path, output.path, layout, base, plan, options.fill);
  return 1;
}

}  // namespace promwork
