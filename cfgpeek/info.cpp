/*
 * Builds the report on a bitstream. The header and the data come from BitstreamInput, PatternScan
 * searches the data piece by piece, and the findings gathered in one BitstreamFacts become text or
 * JSON in a single write. The scan keeps the first untried start of each pattern and carries up to
 * seven bytes between pieces, so pieces must be fed in file order without gaps. A broken header
 * has to be dealt with before formatting, because both formatters treat whatever is not a Header
 * as raw binary.
 */
#include "cfgpeek/info.h"

#include <algorithm>
#include <cstring>

#include "cfgpeek/convert.h"
#include "common/bitstream_input.h"
#include "common/channel.h"
#include "common/format.h"
#include "common/kernels/bytes.h"
#include "common/run_context.h"
#include "common/text.h"

namespace cfgpeek {

namespace {

// Only the first `size` bytes count; a shorter pattern leaves the rest zero. The anchor is an
// index below `size`.
struct Pattern {
  std::array<std::uint8_t, 8> bytes;
  std::size_t size;
  std::size_t anchor;  // the byte searched for first: one seldom met in a bitstream
};

// Reverses the bits inside each byte but keeps the byte order, so the anchor still names the same
// position: AA 99 55 66 becomes 55 99 AA 66.
constexpr Pattern reversed(Pattern pattern) {
  for (std::size_t k = 0; k < pattern.size; ++k) pattern.bytes[k] = tf::reverseBits(pattern.bytes[k]);
  return pattern;
}

constexpr Pattern kSyncWord = {{0xAA, 0x99, 0x55, 0x66}, 4, 0};
constexpr Pattern kWidthPattern = {{0x00, 0x00, 0x00, 0xBB, 0x11, 0x22, 0x00, 0x44}, 8, 3};
// In the order of PatternScan's indices.
constexpr Pattern kSought[] = {kSyncWord, reversed(kSyncWord), kWidthPattern, reversed(kWidthPattern)};

}  // namespace

// Tries each pattern still open at the untried starts where it fits wholly within the n bytes. The
// plain sync word comes first in the loop, so finding it spares the reversed patterns within the
// same call.
void PatternScan::look(const std::uint8_t* bytes, std::size_t n, std::uint64_t offset) {
  for (std::size_t k = 0; k < kCount; ++k) {
    // Once the sync word is found as it is, the reversed patterns cannot matter.
    if (found_[k] || ((k == kSyncReversed || k == kWidthReversed) && found_[kSync])) continue;
    const Pattern& pattern = kSought[k];
    if (n < pattern.size) continue;
    const std::uint64_t last = offset + n - pattern.size;  // the last start within the bytes
    const std::uint64_t from = std::max(next_[k], offset);
    if (from > last) continue;
    // Successive calls from feed() overlap: the seam and the new piece share bytes. Moving this
    // mark keeps the second call from trying the same starts again.
    next_[k] = last + 1;
    // The search runs over anchor positions, not starts. For the width pattern in 16 fresh bytes,
    // starts 0 to 8 put the anchor at 3 to 11, so `end` is bytes + 12; a hit's start then never
    // lies before `bytes`, nor does the comparison read past n.
    const std::uint8_t* candidate = bytes + (from - offset) + pattern.anchor;
    const std::uint8_t* const end = bytes + (last - offset) + pattern.anchor + 1;
    while (candidate < end) {
      const void* hit =
          std::memchr(candidate, pattern.bytes[pattern.anchor], static_cast<std::size_t>(end - candidate));
      if (hit == nullptr) break;
      const std::uint8_t* start = static_cast<const std::uint8_t*>(hit) - pattern.anchor;
      if (std::memcmp(start, pattern.bytes.data(), pattern.size) == 0) {
        found_[k] = offset + static_cast<std::uint64_t>(start - bytes);
        break;
      }
      // One byte on rather than a whole pattern, since a real match may overlap the failed one.
      candidate = static_cast<const std::uint8_t*>(hit) + 1;
    }
  }
}

void PatternScan::feed(std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  if (n == 0) return;  // (an empty span's data() may be null)
  // The starts among the bytes carried over, with as many of the new bytes as a pattern may reach into.
  std::array<std::uint8_t, 2 * (kLongest - 1)> joint{};
  std::memcpy(joint.data(), carry_.data(), carried_);
  const std::size_t reach = std::min(n, kLongest - 1);
  std::memcpy(joint.data() + carried_, bytes.data(), reach);
  // The seam goes first so that the earliest match is the one recorded. With 7 carried and 7 new
  // bytes at offset 100 the joint begins at 93: the width pattern is tried at 93 to 99 and the
  // sync word at 93 to 103, and the next call resumes at 100 and 104.
  if (carried_ > 0) look(joint.data(), carried_ + reach, at_ - carried_);
  look(bytes.data(), n, at_);
  // The last bytes seen go on to the next piece.
  if (n >= carry_.size()) {
    std::memcpy(carry_.data(), bytes.data() + n - carry_.size(), carry_.size());
    carried_ = carry_.size();
  } else {
    // A piece this short is wholly in the joint, so the newest bytes are taken from the joint's
    // end: 5 carried and 4 new make 9, and the 7 from index 2 on are kept.
    const std::size_t joined = carried_ + n;
    carried_ = std::min(joined, carry_.size());
    std::memcpy(carry_.data(), joint.data() + joined - carried_, carried_);
  }
  at_ += n;
}

namespace {

std::string offsetText(const std::optional<std::uint64_t>& offset) {
  return offset ? "at " + tf::describeOffset(*offset) : std::string("not found");
}

std::string jsonNumber(const std::optional<std::uint64_t>& value) {
  return value ? tf::strFormat("%llu", static_cast<unsigned long long>(*value)) : std::string("null");
}

std::string jsonText(const std::optional<std::string>& text) { return text ? tf::jsonString(*text) : "null"; }

}  // namespace

std::string infoText(const BitstreamFacts& facts) {
  const auto line = [](const char* label, const std::string& value) {
    return tf::strFormat("%-15s%s\n", label, value.c_str());
  };
  const auto count = [](std::uint64_t n) { return tf::strFormat("%llu", static_cast<unsigned long long>(n)); };
  std::string out = tf::strFormat("%s %s\n", tf::profile().mark, tf::profile().title);
  out += line("file", facts.file);
  out += line("bytes", count(facts.bytes));
  if (facts.header.kind == tf::BitHeaderRead::Kind::Header) {
    const tf::BitHeader& header = facts.header.header;
    out += line("header", "BIT, " + count(header.headerBytes) + " bytes");
    // `text` points to an optional: a field the header lacks shows as (none), one that is present
    // but empty shows as blank.
    for (const auto& [label, text] : header.named())
      out += line(("  " + std::string(label)).c_str(), *text ? **text : std::string("(none)"));
    out += line("  data length",
                count(header.dataLength) +
                    (facts.header.lengthMatches()
                         ? ", matches the bytes after the header"
                         : ", does not match the " + count(facts.header.dataBytes) + " bytes after the header"));
  } else {
    out += line("header", "none (raw binary)");
  }
  out += line("data bytes", count(facts.header.dataBytes));
  out += line("sync word", offsetText(facts.syncOffset));
  out += line("width pattern", offsetText(facts.widthPatternOffset));
  // Also "no" when neither form of the sync word was found.
  out += line("bit-reversed",
              facts.bitReversed ? "yes (the sync word is there only with the bits of each byte reversed)" : "no");
  return out;
}

std::string infoJson(const BitstreamFacts& facts) {
  const auto number = [](std::uint64_t n) { return jsonNumber(n); };
  std::string header = "null";
  if (facts.header.kind == tf::BitHeaderRead::Kind::Header) {
    const tf::BitHeader& h = facts.header.header;
    header = "{";
    // The comma after each field is always followed by data_length, so none is left dangling.
    for (const auto& [label, text] : h.named()) header += tf::jsonString(label) + ": " + jsonText(*text) + ", ";
    header += "\"data_length\": " + number(h.dataLength) + ", \"header_bytes\": " + number(h.headerBytes) + "}";
  }
  return "{\"file\": " + tf::jsonString(facts.file) + ",\n \"bytes\": " + number(facts.bytes) +
         ",\n \"data_bytes\": " + number(facts.header.dataBytes) + ",\n \"header\": " + header +
         ",\n \"sync_offset\": " + jsonNumber(facts.syncOffset) +
         ",\n \"width_pattern_offset\": " + jsonNumber(facts.widthPatternOffset) +
         ",\n \"bit_reversed\": " + (facts.bitReversed ? "true" : "false") + "}\n";
}

int reportBitstreamInfo(tf::Channel& input, tf::Channel& output, const PeekSettings& settings) {
  tf::BitstreamInput file(input);
  BitstreamFacts facts;
  facts.file = input.path;
  facts.bytes = file.size();
  facts.header = file.header();
  if (facts.header.kind == tf::BitHeaderRead::Kind::Broken)
    tf::stopOnFileError(tf::FileProblem::Other, tf::strFormat("[%s]: %s", input.path.c_str(),
                                                              tf::describeBitHeaderError(facts.header.error).c_str()));
  PatternScan scan(file.dataStart());
  // Reversed patterns alone do not settle the scan, because a plain sync word further on would
  // overrule them; such a file is read to its end.
  for (std::span<const std::uint8_t> piece = file.next(); !piece.empty() && !scan.settled(); piece = file.next())
    scan.feed(piece);
  facts.syncOffset = scan.syncOffset();
  facts.widthPatternOffset = scan.widthPatternOffset();
  facts.bitReversed = scan.bitReversed();
  output.write(settings.json ? infoJson(facts) : infoText(facts));
  // The file's size, not the bytes scanned, since the scan may have stopped early.
  printTotal(facts.bytes, input.path);
  return 1;
}

}  // namespace cfgpeek
