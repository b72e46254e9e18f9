/*
 * Compares two MCS images and reports their differences as text or JSON. compareInputs streams
 * both files into a DiffCollector, starting again when a file's records turn out to go back, and
 * the two formatting functions then turn the collector into the report. The ranges they print have
 * inclusive ends, so a length is end - start + 1.
 */
#include "promwork/check/compare.h"

#include "common/format.h"
#include "common/messages.h"
#include "common/run_context.h"
#include "promwork/check/image_reader.h"
#include "promwork/check/report.h"
#include "promwork/modes.h"

namespace promwork {

namespace {

// Shows at most kShown bytes, the number kept for one range, and adds " .." when the range is
// longer. A range from 0x10 to 0x12 is 3 bytes long.
std::string shownBytes(const std::uint8_t* bytes, const Difference& d) {
  const std::uint64_t n = std::min<std::uint64_t>(d.end - d.start + 1, Difference::kShown);
  std::string out;
  for (std::uint64_t k = 0; k < n; ++k) out += tf::strFormat("%s%02X", k > 0 ? " " : "", bytes[k]);
  if (d.end - d.start + 1 > n) out += " ..";
  return out;
}

}  // namespace

// The table is left out when there are no differences, but the summary line is written either way.
std::string differencesText(const std::string& heading, const DiffCollector& diff) {
  std::string out = heading;
  const std::vector<Difference>& differences = diff.differences();
  if (!differences.empty()) {
    out += tf::strFormat("\n%-11s  %-10s   %-10s  %10s  %s\n", "kind", "start", "end", "bytes", "first bytes");
    for (const Difference& d : differences) {
      std::string shown;
      // A range found in one file only shows that file's bytes; a differing range shows both, the
      // first file's to the left of the bar.
      if (d.kind != DiffKind::OnlySecond) shown += shownBytes(d.first, d);
      if (d.kind == DiffKind::Differ) shown += "  |  ";
      if (d.kind == DiffKind::Differ || d.kind == DiffKind::OnlySecond) shown += shownBytes(d.second, d);
      out +=
          tf::strFormat("%-11s  %s - %s  %10llu  %s\n", diffKindWord(d.kind), hexAddress(d.start).c_str(),
                        hexAddress(d.end).c_str(), static_cast<unsigned long long>(d.end - d.start + 1), shown.c_str());
    }
  }
  out += tf::strFormat("\n%s: %llu differing byte(s) in %llu range(s)\n", diff.equal() ? "equal" : "not equal",
                       static_cast<unsigned long long>(diff.differingBytes()),
                       static_cast<unsigned long long>(differences.size()));
  return out;
}

// Addresses are written as decimal numbers, as JSON has no hex form. The comma goes before each
// entry but the first, and an empty list closes on the same line as "[]".
std::string differencesJson(const DiffCollector& diff) {
  std::string out = tf::strFormat("{\"equal\": %s, \"differences\": [", diff.equal() ? "true" : "false");
  const std::vector<Difference>& differences = diff.differences();
  for (std::size_t k = 0; k < differences.size(); ++k) {
    const Difference& d = differences[k];
    out += tf::strFormat("%s\n  {\"start\": %llu, \"end\": %llu, \"kind\": \"%s\"}", k > 0 ? "," : "",
                         static_cast<unsigned long long>(d.start), static_cast<unsigned long long>(d.end),
                         diffKindWord(d.kind));
  }
  return out + tf::strFormat("%s], \"differing_bytes\": %llu}\n", differences.empty() ? "" : "\n",
                             static_cast<unsigned long long>(diff.differingBytes()));
}

// Returns 1 when the images are equal and kFoundDifferences when they are not, so the caller must
// not take each nonzero result as equality.
int compareInputs(tf::ChannelList& inputs, tf::Channel& output, const CompareOptions& options) {
  requireTwoInputs(inputs, "-compare");
  const BadChecksum badChecksum = options.testChecksums ? BadChecksum::Stop : BadChecksum::Ignore;
  for (const tf::ChannelPtr& input : inputs)
    tf::msgPrint(tf::strFormat("-> reading MCS file [%s]", input->path.c_str()), tf::kProgressThenLine, tf::To::Both);
  // A file whose records go back is read again, whole, into a sparse image.
  bool sparse[2] = {false, false};
  for (;;) {
    // Built afresh in each pass, so differences gathered in a pass that is given up do not reach
    // the report.
    DiffCollector diff(options.padFF);
    ImageSource first(*inputs[0], badChecksum, sparse[0]);
    ImageSource second(*inputs[1], badChecksum, sparse[1]);
    compareSources(first, second, diff);
    // Has to be tested before diff is used: a pass in which a file went back gives no valid
    // result. The flags are only ever switched on, so a file found to go back stays sparse in
    // later passes.
    if (first.wentBack() || second.wentBack()) {
      sparse[0] = sparse[0] || first.wentBack();
      sparse[1] = sparse[1] || second.wentBack();
      continue;
    }
    const std::string& a = inputs[0]->path;
    const std::string& b = inputs[1]->path;
    if (diff.equal())
      tf::msgPrint(tf::strFormat("==> MCS files [%s] and [%s] are equal", a.c_str(), b.c_str()), tf::kLine,
                   tf::To::Both);
    else
      tf::msgPrint(tf::strFormat("==> MCS files [%s] and [%s] differ: [%llu] bytes in %llu range(s)", a.c_str(),
                                 b.c_str(), static_cast<unsigned long long>(diff.differingBytes()),
                                 static_cast<unsigned long long>(diff.differences().size())),
                   tf::kLine, tf::To::Both);
    // The title and file names go into the text form only, which keeps the JSON output a single
    // object.
    output.write(options.json
                     ? differencesJson(diff)
                     : tf::strFormat("%s %s\n", tf::profile().mark, tf::profile().title) +
                           differencesText(tf::strFormat("first  [%s]\nsecond [%s]\n", a.c_str(), b.c_str()), diff));
    return diff.equal() ? 1 : kFoundDifferences;
  }
}

}  // namespace promwork
