/*
 * Reports what each MCS file holds: record counts, address ranges, gaps, overlaps, checksum errors
 * and sums. reportImageInfo scans the inputs one after another into FileInfo values, tests each
 * against the size limit and prints a summary line for it. Once the inputs are read, the list goes
 * to infoJson or infoText, which only format and compute no sums of their own. The helpers above
 * them each return a piece of text, so both reports are put together by appending to one string.
 */
#include "promwork/check/info.h"

#include "common/format.h"
#include "common/messages.h"
#include "common/run_context.h"
#include "promwork/check/report.h"

namespace promwork {

namespace {

// Indexed by record type, 00 to 05, in step with RecordFacts::counts; both reports use these
// words.
constexpr const char* kRecordKeys[6] = {"data", "eof", "ext_segment", "start_segment", "ext_linear", "start_linear"};

// Reads one file: streaming while its records ascend, through a sparse
// image when they go back.
FileInfo readFileInfo(tf::Channel& input, const InfoOptions& options) {
  // Collect rather than Stop, so that one bad record doesn't end the report; the errors show up in
  // the exit code instead. With Ignore the error list stays empty and the code stays 1.
  const BadChecksum badChecksum = options.testChecksums ? BadChecksum::Collect : BadChecksum::Ignore;
  SparseImage image;
  ImageScan scan = scanImage(input, badChecksum, LayoutAccumulator(options.window), image);
  // The values are matched to FileInfo's fields by position, so their order must follow its
  // declaration.
  return {input.path, std::move(scan.facts), std::move(scan.layout), std::move(scan.overlaps)};
}

// An image whose lowest byte is at address 0 gives "0"; one without data gives "null".
std::string optionalNumber(const std::optional<std::uint64_t>& value) {
  return value ? std::to_string(*value) : "null";
}

// Returns bare members without braces, so that the caller can put them into an object beside other
// keys. The numbers are decimal, as JSON has no hexadecimal: 256 bytes of 0xFF sum to 65280,
// giving sum8 0 and sum16 65280.
std::string sumsJson(const ByteSums& sums) {
  return tf::strFormat("\"sum8\": %u, \"sum16\": %u, \"sum32\": %u, \"crc32\": %u", sums.sum8(), sums.sum16(),
                       sums.sum32(), sums.crc);
}

// The separator goes before each span but the first, so an empty list comes out as "[]".
std::string spansJson(const std::vector<AddressSpan>& spans) {
  std::string out = "[";
  for (std::size_t k = 0; k < spans.size(); ++k)
    out +=
        tf::strFormat("%s{\"start\": %llu, \"end\": %llu}", k > 0 ? ", " : "",
                      static_cast<unsigned long long>(spans[k].start), static_cast<unsigned long long>(spans[k].end));
  return out + "]";
}

std::string sumsText(const ByteSums& sums) {
  return tf::strFormat("sum8 0x%02X  sum16 0x%04X  sum32 0x%08X  crc32 0x%08X", sums.sum8(), sums.sum16(), sums.sum32(),
                       sums.crc);
}

// The count line is written even for an empty list. A span's end is included, hence the + 1: 0x100
// to 0x1FF is 256 bytes.
std::string spansText(const char* title, const std::vector<AddressSpan>& spans) {
  std::string out = tf::strFormat("  %-16s %llu\n", title, static_cast<unsigned long long>(spans.size()));
  for (const AddressSpan& span : spans)
    out += tf::strFormat("    %s - %s  %12llu bytes\n", hexAddress(span.start).c_str(), hexAddress(span.end).c_str(),
                         static_cast<unsigned long long>(span.end - span.start + 1));
  return out;
}

std::string summaryLine(long number, const FileInfo& info) {
  const ImageLayout& layout = info.layout;
  // Tested first because front() and back() below are undefined on an empty vector.
  if (layout.ranges.empty())
    return tf::strFormat("==> MCS file %3ld [%s] has no data bytes", number, info.name.c_str());
  // The addresses run from the first range's start to the last range's end, gaps included, so the
  // byte count can be smaller than that span.
  return tf::strFormat("==> MCS file %3ld [%s] has [%llu] bytes at [%s -> %s] in %llu range(s), CRC-32 [0x%08X]",
                       number, info.name.c_str(), static_cast<unsigned long long>(layout.bytes),
                       hexAddress(layout.ranges.front().start).c_str(), hexAddress(layout.ranges.back().end).c_str(),
                       static_cast<unsigned long long>(layout.ranges.size()), layout.sums.crc);
}

}  // namespace

std::string infoJson(const std::vector<FileInfo>& files) {
  std::string out = "{\"files\": [";
  for (std::size_t f = 0; f < files.size(); ++f) {
    const FileInfo& info = files[f];
    const ImageLayout& layout = info.layout;
    // Each file opens its own object here and closes it at the end of the loop; the comma belongs
    // to the file that follows, so the last one leaves none behind.
    out += f > 0 ? ",\n  {" : "\n  {";
    out += "\"file\": " + jsonString(info.name) + ",\n   \"records\": {";
    for (std::size_t t = 0; t < 6; ++t)
      out += tf::strFormat("%s\"%s\": %llu", t > 0 ? ", " : "", kRecordKeys[t],
                           static_cast<unsigned long long>(info.facts.counts[t]));
    out += tf::strFormat("},\n   \"bytes\": %llu, \"low\": %s, \"high\": %s,\n",
                         static_cast<unsigned long long>(layout.bytes), optionalNumber(layout.low()).c_str(),
                         optionalNumber(layout.high()).c_str());
    out += "   \"ranges\": " + spansJson(layout.ranges) + ",\n";
    out += "   \"gaps\": " + spansJson(layout.gaps) + ",\n";
    out += "   \"overlaps\": [";
    for (std::size_t k = 0; k < info.overlaps.size(); ++k) {
      const RecordOverlap& o = info.overlaps[k];
      out += tf::strFormat("%s{\"address\": %llu, \"lines\": [%lld, %lld]}", k > 0 ? ", " : "",
                           static_cast<unsigned long long>(o.address), static_cast<long long>(o.lines[0]),
                           static_cast<long long>(o.lines[1]));
    }
    out += "],\n   \"checksum_errors\": [";
    const std::vector<ChecksumError>& errors = info.facts.checksumErrors;
    for (std::size_t k = 0; k < errors.size(); ++k)
      out += tf::strFormat("%s{\"line\": %lld, \"specified\": %u, \"computed\": %u}", k > 0 ? ", " : "",
                           static_cast<long long>(errors[k].line), errors[k].specified, errors[k].computed);
    out += "],\n   \"start_address\": ";
    // A start address of 0 is written as 0, distinct from null for a file that gave none.
    out += info.facts.startAddress ? std::to_string(*info.facts.startAddress) : "null";
    out += ",\n   " + sumsJson(layout.sums) + ",\n   \"range\": ";
    // The key is written in either case, with null when no window was asked for, so a consumer
    // finds the same keys for each file.
    if (layout.window) {
      const ByteSums& w = *layout.window;
      const std::uint64_t start = layout.windowStart;
      out += tf::strFormat("{\"start\": %llu, \"size\": %llu, ", static_cast<unsigned long long>(start),
                           static_cast<unsigned long long>(w.size)) +
             sumsJson(w) + "}";
    } else {
      out += "null";
    }
    out += "}";
  }
  return out + "\n]}\n";
}

std::string infoText(const std::vector<FileInfo>& files) {
  std::string out;
  for (const FileInfo& info : files) {
    const ImageLayout& layout = info.layout;
    out += "\nMCS file [" + info.name + "]\n";
    out += "  records          ";
    for (std::size_t t = 0; t < 6; ++t)
      out += tf::strFormat("%s%s %llu", t > 0 ? ", " : "", kRecordKeys[t],
                           static_cast<unsigned long long>(info.facts.counts[t]));
    out += tf::strFormat("\n  data bytes       %llu\n", static_cast<unsigned long long>(layout.bytes));
    // low() and high() are dereferenced only when there is a range, since they hold no value for
    // an image without data.
    if (layout.ranges.empty()) {
      out += "  low, high        none\n";
    } else {
      out += "  low, high        " + hexAddress(*layout.low()) + ", " + hexAddress(*layout.high()) + "\n";
    }
    out += "  start address    " + (info.facts.startAddress ? hexAddress(*info.facts.startAddress) : "none") + "\n";
    out += tf::strFormat("  sums             %s\n", sumsText(layout.sums).c_str());
    // Unlike the JSON report, the text leaves this line out when there is no window.
    if (layout.window)
      out += tf::strFormat("  read range       %llu bytes from %s: %s\n",
                           static_cast<unsigned long long>(layout.window->size), hexAddress(layout.windowStart).c_str(),
                           sumsText(*layout.window).c_str());
    out += spansText("ranges", layout.ranges);
    out += spansText("gaps", layout.gaps);
    out += tf::strFormat("  %-16s %llu\n", "overlaps", static_cast<unsigned long long>(info.overlaps.size()));
    for (const RecordOverlap& o : info.overlaps)
      out += tf::strFormat("    %s  lines %lld and %lld\n", hexAddress(o.address).c_str(),
                           static_cast<long long>(o.lines[0]), static_cast<long long>(o.lines[1]));
    const std::vector<ChecksumError>& errors = info.facts.checksumErrors;
    out += tf::strFormat("  %-16s %llu\n", "checksum errors", static_cast<unsigned long long>(errors.size()));
    for (const ChecksumError& e : errors)
      out += tf::strFormat("    line %lld: specified 0x%02X, computed 0x%02X\n", static_cast<long long>(e.line),
                           e.specified, e.computed);
  }
  return out;
}

// Returns 2 when a file had a checksum error, else 1. The report is written once, after the loop,
// because the JSON form is a single document over all the inputs.
int reportImageInfo(tf::ChannelList& inputs, tf::Channel& output, const InfoOptions& options) {
  std::vector<FileInfo> files;
  bool checksumErrors = false;
  long number = 0;
  for (tf::ChannelPtr& input : inputs) {
    ++number;
    showReading(input->path);
    FileInfo info = readFileInfo(*input, options);
    const std::optional<std::uint64_t> high = info.layout.high();
    // The size counts from address 0, not from the lowest byte: a high of 0xFFFFF needs 1048576
    // bytes, which just fits a limit of 1048576. An image without data has no high and skips the
    // test.
    if (options.maxSize && high && *high + 1 > *options.maxSize)
      tf::reportError(tf::strFormat("MCS file [%s] spans [%s -> %s], %llu bytes from address 0: over -maxsize %llu",
                                    info.name.c_str(), hexAddress(*info.layout.low()).c_str(),
                                    hexAddress(*high).c_str(), static_cast<unsigned long long>(*high + 1),
                                    static_cast<unsigned long long>(*options.maxSize)));
    // Accumulated over the files, so a later file without errors doesn't reset it.
    checksumErrors = checksumErrors || !info.facts.checksumErrors.empty();
    tf::msgPrint(summaryLine(number, info), tf::kLine, tf::To::Both);
    // Moved last, as the summary line above still reads `info`.
    files.push_back(std::move(info));
  }
  // The mark and title line heads the text report only; in front of the JSON it would make the
  // document unparsable.
  output.write(options.json ? infoJson(files)
                            : tf::strFormat("%s %s\n", tf::profile().mark, tf::profile().title) + infoText(files));
  return checksumErrors ? 2 : 1;
}

}  // namespace promwork
