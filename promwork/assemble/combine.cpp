/*
 * Joins MCS images end to end, or at given addresses, into one image and splits that image over
 * output files of limited size. combineMcs hands the work to a Combiner, whose run takes the
 * inputs in list order; addFile opens an input and feeds its bytes to one shared writer. The
 * writer calls back into overflowAt, which swaps the output channel in the middle of the writing,
 * so the output has to be fetched through outputPlace_ and not kept. Positions in the image run on
 * across output files, while the address compared with the PROM limit starts again at 0 in each.
 * An address that would go back over placed data sets failed_, and no further input is taken.
 */
#include "promwork/assemble/combine.h"

#include <optional>
#include <span>

#include "common/format.h"
#include "common/messages.h"
#include "common/run_context.h"
#include "promwork/mcs/bytestream.h"
#include "promwork/mcs/writer.h"

namespace promwork {

namespace {

// Image positions are signed 32-bit values: the image ends at this address.
constexpr std::int64_t kLastImageAddr = INT32_MAX;

// Holds references to the caller's inputs, output place and settings, which must outlive it. The
// page hook given to writer_ captures this, so the object must stay where it was built.
class Combiner {
 public:
  Combiner(tf::ChannelList& inputs, tf::ChannelPtr& outputPlace, const CombineSettings& settings)
      : inputs_(inputs), outputPlace_(outputPlace), settings_(settings) {}

  int run();

 private:
  tf::Channel& output() { return *outputPlace_; }
  // True while a segment address is left for the next file. With two addresses and three files,
  // the third file is added without relocation.
  bool relocating() const { return segIndex_ < settings_.segAddrs.size(); }

  void checkSizes();
  void addFile(tf::Channel& input);
  void addBytes(tf::Channel& input, McsByteStream& stream);
  void addBytesAtDataAddr(tf::Channel& input, McsByteStream& stream);
  void gapMessage(std::int64_t gap, std::int64_t first, std::int64_t last);
  void addressError(const tf::Channel& input, std::int32_t offset);
  [[noreturn]] void imageTooLarge(tf::Channel& input);
  // getMcsBytes's run limit: a run stays within the image, so the record
  // that takes it past its end comes alone and is reported at its line.
  std::size_t imageRoom() const { return static_cast<std::size_t>(kLastImageAddr - outputPos_); }
  void finish();

  void putGap(std::int64_t count);
  bool overflowAt(std::uint32_t pageAddr);

  tf::ChannelList& inputs_;
  tf::ChannelPtr& outputPlace_;
  const CombineSettings& settings_;

  std::optional<McsWriter> writer_;  // from the output's first record on
  // Size in bytes of the PROM being filled; -1 means no limit, and overflowAt then declines each
  // page.
  std::int32_t byteLimit_ = -1;
  std::size_t sizeIndex_ = 0;
  long extraFiles_ = 0;
  // Name of the first output file. Overflow names derive from it because output().path changes
  // with each swap.
  std::string baseName_;
  // Next free position in the whole image, gaps included; it is not reset when an overflow file
  // begins.
  std::int32_t outputPos_ = 0;
  // Bytes the current file adds, counting the gaps before and inside it.
  std::int32_t fileBytes_ = 0;
  std::int32_t expectedAddr_ = 0;
  std::int32_t segBase_ = 0;
  std::size_t segIndex_ = 0;
  bool failed_ = false;
};

void Combiner::putGap(std::int64_t count) {
  if (settings_.padFF != 0) writer_->padGap(count);
  else writer_->skipGap(count);
}

// The writer's page hook: a page at the PROM's size goes to the next
// overflow file, starting there at address 0.
bool Combiner::overflowAt(std::uint32_t pageAddr) {
  // The address counts from the start of the present output file, not of the image, because each
  // overflow file begins at 0.
  if (byteLimit_ == -1 || static_cast<std::int32_t>(pageAddr) < byteLimit_) return false;
  // The full file gets its end record and is closed while outputPlace_ still refers to it; after
  // the swap below, output() is the new file.
  writeMcsEof(outputPlace_.get());
  tf::closeOrStop(output());
  // Counted before the name is built, so the first overflow file is number 1. The message still
  // prints the limit just reached, as byteLimit_ changes only further down.
  ++extraFiles_;
  std::string name = overflowFileName(baseName_, extraFiles_);
  tf::msgPrint(tf::strFormat("   => [%lld] bit limit reached; overflow to [%s]", static_cast<long long>(byteLimit_) * 8,
                             name.c_str()),
               tf::kProgressReturnLine, tf::To::Both);
  // Opening it replaces the file; an input may still be needed (or be
  // the one being read).
  for (const tf::ChannelPtr& input : inputs_)
    if (tf::sameFile(name, input->path))
      tf::reportError(tf::strFormat("(promwork) Overflow file [%s] is an input file; not replaced", name.c_str()));
  const tf::ChannelPtr& log = tf::runContext().log;
  if (log && tf::sameFile(name, log->path))
    tf::reportError(tf::strFormat("(promwork) Overflow file [%s] is the log file; not replaced", name.c_str()));
  // The place belongs to the caller, who is left with the channel of the last file opened.
  outputPlace_ = tf::makeChannel(name);
  output().attach(tf::openChannel(name, "w"));
  // The last size serves for all further PROMs: sizes 512 and 1024 give limits of 512, 1024, 1024
  // and so on.
  if (sizeIndex_ + 1 < settings_.promSizes.size()) ++sizeIndex_;
  byteLimit_ = settings_.promSizes[sizeIndex_] * kBytesPerKbit;
  writer_->restart(output());
  return true;
}

// Stops the run on a size whose byte count does not fit 32 bits. The product is formed in 64 bits
// so that the test itself cannot wrap. It must run before byteLimit_ is computed from any size.
void Combiner::checkSizes() {
  for (std::int32_t size : settings_.promSizes) {
    std::int64_t bytes = static_cast<std::int64_t>(size) * kBytesPerKbit;
    if (bytes > INT32_MAX || bytes < INT32_MIN)
      tf::reportError(
          tf::strFormat("(promwork) PROM size [%ld] Kbits is out of range; sizes up to 16777215 Kbits are supported",
                        static_cast<long>(size)));
  }
}

// Both ends of the range are inclusive, so callers pass the next data address minus 1 as `last`.
void Combiner::gapMessage(std::int64_t gap, std::int64_t first, std::int64_t last) {
  // Only the wording differs: the gap bytes are 0xFF either way.
  std::string text =
      settings_.padFF != 0
          ? tf::strFormat("   * added [%ld] 0xFF bytes at addr range [0x%08X : 0x%08X]", static_cast<long>(gap),
                          static_cast<unsigned>(first), static_cast<unsigned>(last))
          : tf::strFormat("   * gap of [%ld] bytes at addr range [0x%08X : 0x%08X]", static_cast<long>(gap),
                          static_cast<unsigned>(first), static_cast<unsigned>(last));
  tf::msgPrint(text, tf::kProgressThenLine, tf::To::Both);
}

// Reports the clash and sets failed_, but returns: the caller has to leave its own loop, and run
// then takes no further file.
void Combiner::addressError(const tf::Channel& input, std::int32_t offset) {
  tf::msgPrint(tf::strFormat("(!)-> Error: [%s] addr + specified offset [0x%X] invalid", input.path.c_str(),
                             static_cast<unsigned>(offset)),
               tf::kProgressThenLine, tf::To::Both);
  tf::msgPrint("   => addr+offset will overwrite data from previous file(s)", tf::kLine, tf::To::Both);
  failed_ = true;
}

void Combiner::imageTooLarge(tf::Channel& input) {
  tf::reportError(tf::strFormat("(promwork) [%s] takes the image past addr [0x%08llX]; images of 2 GiB or more "
                                "are not supported",
                                input.path.c_str(), static_cast<long long>(kLastImageAddr)),
                  &input, 1);
}

// Appends the data bytes in the order the stream gives them, without looking at their addresses. A
// count of 0 ends the loop.
void Combiner::addBytes(tf::Channel& input, McsByteStream& stream) {
  const std::uint8_t* bytes = nullptr;
  while (std::int32_t n = stream.getMcsBytes(bytes, imageRoom())) {
    // Subtracting n keeps the test inside 32 bits: at position 2147483640 a run of 16 is compared
    // with 2147483631 and refused, where adding first would overflow. A run that ends exactly at
    // 2147483647 passes.
    if (outputPos_ > kLastImageAddr - n) imageTooLarge(input);
    outputPos_ += n;
    fileBytes_ += n;
    writer_->put(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(n)));
  }
}

// Places each run at its data address plus segBase_. With segBase_ and expectedAddr_ at 0x1000, a
// run of 16 bytes at address 0x20 gives addr 0x1020 and a gap of 0x20, reported as 0x1000 to
// 0x101F; expectedAddr_ then becomes 0x1030.
void Combiner::addBytesAtDataAddr(tf::Channel& input, McsByteStream& stream) {
  const std::uint8_t* bytes = nullptr;
  while (std::int32_t n = stream.getMcsBytes(bytes, imageRoom())) {
    // The bytes handed out at once follow each other: only the first can
    // open a gap or go back. Addresses are 32-bit two's complement values.
    std::int32_t firstAbs = static_cast<std::int32_t>(stream.firstAddress());
    std::int64_t addr = static_cast<std::int64_t>(segBase_) + firstAbs;
    std::int64_t gap = 0;
    if (addr != expectedAddr_) {
      // Going back would overwrite placed bytes, so the rest of the file is dropped; addFile still
      // prints what was added and closes the input.
      if (addr < expectedAddr_) {
        addressError(input, segBase_);
        return;
      }
      gap = addr - expectedAddr_;
    }
    // The image position never trails the expected address, so keeping it
    // in range keeps every other value in range too.
    if (outputPos_ + gap + n > kLastImageAddr) imageTooLarge(input);
    // Has to come before expectedAddr_ is updated, since its old value is the first address of the
    // gap.
    if (gap > 0 && settings_.addrGapWarning == 1) gapMessage(gap, expectedAddr_, addr - 1);
    expectedAddr_ = static_cast<std::int32_t>(addr + n);
    fileBytes_ += static_cast<std::int32_t>(gap + n);
    outputPos_ += static_cast<std::int32_t>(gap + n);
    if (gap > 0) putGap(gap);
    writer_->put(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(n)));
  }
}

void Combiner::addFile(tf::Channel& input) {
  input.attach(tf::openChannel(input.path, "r"));
  const bool relocate = relocating();
  const std::int32_t segAddr = relocate ? settings_.segAddrs[segIndex_] : 0;
  if (relocate)
    tf::msgPrint(tf::strFormat("-> adding bytes from MCS file [%s]; relocating to addr [0x%0X]", input.path.c_str(),
                               static_cast<unsigned>(segAddr)),
                 tf::kProgressThenLine, tf::To::Both);
  else
    tf::msgPrint(tf::strFormat("-> adding bytes from MCS file [%s]", input.path.c_str()), tf::kProgressThenLine,
                 tf::To::Both);
  fileBytes_ = 0;
  expectedAddr_ = 0;
  if (relocate) {
    // Data addresses count from segAddr and the first byte is expected there, so a file whose data
    // starts at address 0 opens no second gap.
    segBase_ = expectedAddr_ = segAddr;
    // With outputPos_ at 0x100 and segAddr at 0x400 the gap is 0x300 bytes, from 0x100 to 0x3FF. A
    // negative gap means the address lies inside what is already placed, and the file is refused
    // before its stream is set up.
    std::int64_t gap = static_cast<std::int64_t>(segAddr) - outputPos_;
    if (gap < 0) {
      addressError(input, segAddr);
      tf::closeChannel(input);
      return;
    }
    if (gap > 0 && settings_.addrGapWarning == 1) gapMessage(gap, outputPos_, static_cast<std::int64_t>(segAddr) - 1);
    outputPos_ = segAddr;
    fileBytes_ = static_cast<std::int32_t>(gap);
    putGap(gap);
  }
  McsByteStream stream(input, settings_.reading);
  if (settings_.useDataAddr == 1) addBytesAtDataAddr(input, stream);
  else addBytes(input, stream);
  if (relocate) ++segIndex_;
  tf::msgPrint(tf::strFormat("   => added [%20s] = %8ld bytes | %10lld bits", input.path.c_str(),
                             static_cast<long>(fileBytes_), static_cast<long long>(fileBytes_) * 8),
               tf::kProgressThenLine, tf::To::Both);
  tf::closeChannel(input);
}

// Runs after a failure as well, so the totals then cover what was placed up to that point.
void Combiner::finish() {
  writer_->finish();
  tf::msgPrint(tf::strFormat("=> Total bytes written = [%lld | %lld bits]", static_cast<long long>(outputPos_),
                             static_cast<long long>(outputPos_) * 8),
               tf::kBlankBefore, tf::To::Both);
  tf::msgPrint(tf::strFormat("   - to output file [%s]", baseName_.c_str()), tf::kBlankBefore, tf::To::Both);
  if (!settings_.promSizes.empty() && extraFiles_ > 0) {
    tf::msgPrint(tf::strFormat(" and [%ld] additional output files", extraFiles_), tf::kText, tf::To::Both);
    tf::msgPrint(tf::strFormat("     = [%s]", overflowFileName(baseName_, 1).c_str()), tf::kBlankBefore, tf::To::Both);
    if (extraFiles_ > 1)
      tf::msgPrint(tf::strFormat(" to [%s]", overflowFileName(baseName_, extraFiles_).c_str()), tf::kText,
                   tf::To::Both);
  }
  tf::msgPrint(tf::strFormat("   - max hex byte addr [0x%08X]", static_cast<unsigned>(outputPos_)), tf::kBlankAround,
               tf::To::Both);
  if (failed_) tf::msgPrint("===> Error while combining MCS files", tf::kLine, tf::To::Both);
}

// With one file and no PROM size there is nothing to join or split, so it returns 0 before the
// writer is created.
int Combiner::run() {
  const long n = static_cast<long>(inputs_.size());
  if (settings_.promSizes.empty())
    tf::msgPrint(tf::strFormat("Combining [%ld] MCS files", n), tf::kBlankAround, tf::To::Both);
  else tf::msgPrint(tf::strFormat("Combining/partitioning [%ld] MCS files", n), tf::kBlankAround, tf::To::Both);
  if (!settings_.promSizes.empty()) {
    checkSizes();
    byteLimit_ = settings_.promSizes.front() * kBytesPerKbit;
  } else if (n == 1) {
    tf::msgPrint(tf::strFormat("- no partition size specified for single MCS file [%s]", inputs_.front()->path.c_str()),
                 tf::kLine, tf::To::Both);
    return 0;
  } else {
    tf::msgPrint(
        tf::strFormat("- [%ld] MCS files will be combined into a single MCS file [%s]", n, output().path.c_str()),
        tf::kLine, tf::To::Both);
  }
  writer_.emplace(output(),
                  McsWriter::Notes{.lastAddress = false,
                                   .lastPage = true,
                                   .progressEnd = false,
                                   .hold = true,
                                   .recordBytes = settings_.recordBytes},
                  [this](std::uint32_t pageAddr) { return overflowAt(pageAddr); });
  // Must be set before the first byte is put, because overflowAt builds its file names from it.
  baseName_ = output().path;
  for (tf::ChannelPtr& input : inputs_) {
    if (failed_) break;
    addFile(*input);
  }
  finish();
  return failed_ ? 0 : 1;
}

}  // namespace

// Searches backwards and stops at a path separator, so a dot in a directory name is not taken for
// an extension: "out.d/prom" with n = 1 gives "out.d/prom_0001", and "prom.mcs" gives
// "prom_0001.mcs". Numbers above 9999 simply take more digits.
std::string overflowFileName(const std::string& name, long n) {
  std::size_t dot = std::string::npos;
  // The test comes before the decrement, so i is a valid index in the body and an empty name skips
  // the loop.
  for (std::size_t i = name.size(); i-- > 0;) {
    if (name[i] == '\\' || name[i] == '/') break;
    if (name[i] == '.') {
      dot = i;
      break;
    }
  }
  std::string number = tf::strFormat("_%04ld", n);
  if (dot == std::string::npos) return name + number;
  return name.substr(0, dot) + number + name.substr(dot);
}

int combineMcs(tf::ChannelList& inputs, tf::ChannelPtr& outputPlace, const CombineSettings& settings) {
  if (inputs.empty()) {
    tf::msgPrint("combineMcs NULL inp channel", tf::kBlankBefore, tf::To::Both);
    return 0;
  }
  Combiner combiner(inputs, outputPlace, settings);
  return combiner.run();
}

}  // namespace promwork
