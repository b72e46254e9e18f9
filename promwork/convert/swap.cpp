#include "promwork/convert/swap.h"

#include "common/format.h"
#include "common/kernels/bytes.h"
#include "common/messages.h"
#include "common/text.h"
#include "promwork/check/image_reader.h"
#include "promwork/check/report.h"
#include "promwork/mcs/writer.h"

namespace promwork {

std::optional<SwapUnit> parseSwapUnit(const std::string& word) {
  if (word == "2") return SwapUnit::Two;
  if (word == "4") return SwapUnit::Four;
  if (tf::compareNoCase(word, "nibble") == 0) return SwapUnit::Nibble;
  return std::nullopt;
}

namespace {

// Reverses the bytes of every W-byte word.
template <std::size_t W>
void reverseWords(const std::uint8_t* from, std::uint8_t* to, std::size_t n) {
  for (std::size_t i = 0; i < n; i += W)
    for (std::size_t k = 0; k < W; ++k) to[i + k] = from[i + W - 1 - k];
}

// What one pass over the input found.
struct SwapPass {
  std::optional<std::uint64_t> partial;  ///< the address of a word only partly present
  std::uint64_t bytes = 0;               ///< bytes written
};

// Swaps the source's data into the writer. After a word only partly present
// the rest of the source is read without being written: it may still go
// back, and a file whose records go back is read again whole.
SwapPass swapInto(ImageSource& source, WordSwapper& swapper, McsWriter& writer) {
  SwapPass pass;
  std::uint64_t next = 0;  // the address of the writer's next byte
  const auto emit = [&](std::uint64_t address, const std::uint8_t* bytes, std::size_t n) {
    if (address != next) writer.moveTo(static_cast<std::uint32_t>(address));
    writer.put(std::span(bytes, n));
    next = address + n;
    pass.bytes += n;
  };
  DataPiece piece;
  while (source.next(piece)) {
    pass.partial = swapper.add(piece, emit);
    if (pass.partial) {
      while (source.next(piece)) {
      }
      return pass;
    }
  }
  pass.partial = swapper.finish();
  return pass;
}

std::string unitWords(SwapUnit unit) {
  if (unit == SwapUnit::Nibble) return "the halves of every byte";
  return tf::strFormat("the bytes of each %d-byte word", static_cast<int>(unit));
}

}  // namespace

void swapWords(SwapUnit unit, const std::uint8_t* from, std::uint8_t* to, std::size_t n) {
  switch (unit) {
    case SwapUnit::Nibble:
      std::memcpy(to, from, n);
      tf::rotateLeftOf(to, n, 4);
      break;
    case SwapUnit::Two: reverseWords<2>(from, to, n); break;
    case SwapUnit::Four: reverseWords<4>(from, to, n); break;
  }
}

int swapMcsWords(tf::ChannelList& inputs, tf::Channel& output, const SwapOptions& options) {
  requireInputs(inputs.size(), 1, "-swap needs exactly 1 input file");
  tf::Channel& input = *inputs.front();
  tf::msgPrint(tf::strFormat("Swapping %s of MCS file [%s] to MCS file [%s]", unitWords(options.unit).c_str(),
                             input.path.c_str(), output.path.c_str()),
               tf::kBlankAround, tf::To::Both);
  const BadChecksum badChecksum = options.testChecksums ? BadChecksum::Stop : BadChecksum::Ignore;
  McsWriter::Notes notes;
  notes.recordBytes = options.recordBytes;
  notes.progressEnd = false;  // the summary ends the line
  // Streamed while the records ascend; read whole into a sparse image, the
  // output begun anew, when they go back.
  for (bool sparse = false;; sparse = true) {
    SwapPass pass;
    bool wentBack = false;
    {
      ImageSource source(input, badChecksum, sparse);
      McsWriter writer(output, notes);
      WordSwapper swapper(options.unit);
      pass = swapInto(source, swapper, writer);
      wentBack = source.wentBack();
      if (!wentBack && !pass.partial) {
        const RecordFacts& facts = source.facts();
        if (facts.startAddress) writer.setStartAddress(facts.startType, *facts.startAddress);
        writer.finish();
        tf::msgPrint(tf::strFormat("==> [%llu] bytes swapped into MCS file [%s]",
                                   static_cast<unsigned long long>(pass.bytes), output.path.c_str()),
                     tf::kBlankAround, tf::To::Both);
        return 1;
      }
    }
    tf::reopenChannel(output, "w");
    if (wentBack) continue;
    tf::msgPrint("", tf::kProgressReturnLine, tf::To::Console);  // past a page's progress line
    tf::reportError(tf::strFormat("the %d-byte word at [%s] is only partly present in MCS file [%s]",
                                  static_cast<int>(options.unit), hexAddress(*pass.partial).c_str(),
                                  input.path.c_str()));
  }
}

}  // namespace promwork
