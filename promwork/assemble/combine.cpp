#include "promwork/assemble/combine.h"

#include <algorithm>
#include <cstring>

#include "common/format.h"
#include "common/messages.h"
#include "promwork/mcs/bytestream.h"
#include "promwork/mcs/writer.h"
#include "promwork/settings.h"

namespace promwork {

namespace {

// Image positions are signed 32-bit values: the image ends at this address.
constexpr std::int64_t kLastImageAddr = INT32_MAX;

class Combiner {
 public:
  Combiner(tf::ChannelList& inputs, tf::ChannelPtr& outputPlace, const RunSettings& settings)
      : inputs_(inputs), outputPlace_(outputPlace), settings_(settings), buffer_(writer_.recordBuffer.data.data()) {}

  int run();

 private:
  tf::Channel& output() { return *outputPlace_; }
  bool relocating() const { return segIndex_ < settings_.segAddrs.size(); }

  void checkSizes();
  void addFile(tf::Channel& input);
  void addBytes(tf::Channel& input);
  void addBytesAtDataAddr(tf::Channel& input);
  void gapMessage(std::int64_t gap, std::int64_t first, std::int64_t last);
  void addressError(const tf::Channel& input, std::int32_t offset);
  [[noreturn]] void imageTooLarge(tf::Channel& input);
  void finish();

  void putBytes(const std::uint8_t* bytes, std::int32_t n);
  void putGap(std::int64_t count);
  void flushFull();
  void pageStep();
  void overflow();

  tf::ChannelList& inputs_;
  tf::ChannelPtr& outputPlace_;
  const RunSettings& settings_;

  McsWriter writer_;        // byteAddr, upperAddr, pending, recordBuffer
  std::uint8_t* buffer_;    // the record buffer's 32 bytes
  std::int32_t byteLimit_ = -1;
  std::size_t sizeIndex_ = 0;
  long extraFiles_ = 0;
  std::string baseName_;
  std::int32_t outputPos_ = 0;
  std::int32_t fileBytes_ = 0;
  std::int32_t expectedAddr_ = 0;
  std::int32_t segBase_ = 0;
  std::size_t segIndex_ = 0;
  bool gapOnly_ = true;
  bool failed_ = false;
};

void Combiner::flushFull() {
  pageStep();
  if (!gapOnly_ || settings_.padFF != 0)
    writeRecordLine(output(), 32, static_cast<std::uint16_t>(writer_.byteAddr), kDataRecord, buffer_);
  writer_.byteAddr += 32;
  writer_.pending = 0;
  gapOnly_ = true;
}

void Combiner::putGap(std::int64_t count) {
  while (count > 0) {
    if (writer_.pending == 32) {
      if (gapOnly_ && settings_.padFF == 0 && count >= 32 && (writer_.byteAddr >> 16) <= writer_.upperAddr) {
        // Records of nothing but gap bytes are left out, and nothing happens
        // until the next page begins: skip to it (or to the gap's end) at once.
        std::uint32_t pageEnd = (writer_.byteAddr | 0xFFFFu) + 1u;
        std::int64_t records = std::min<std::int64_t>((pageEnd - writer_.byteAddr) / 32, count / 32);
        writer_.byteAddr += static_cast<std::uint32_t>(records * 32);
        count -= records * 32;
        continue;
      }
      flushFull();
    }
    int n = static_cast<int>(std::min<std::int64_t>(32 - writer_.pending, count));
    std::memset(buffer_ + writer_.pending, 0xFF, static_cast<std::size_t>(n));
    writer_.pending += n;
    count -= n;
  }
}

void Combiner::pageStep() {
  if ((writer_.byteAddr >> 16) <= writer_.upperAddr) return;
  if (byteLimit_ == -1 || static_cast<std::int32_t>(writer_.byteAddr) < byteLimit_) {
    ++writer_.upperAddr;
    writeLinearAddressRecord(output(), writer_.upperAddr);
    showMcsPage(writer_.byteAddr);
    return;
  }
  overflow();
}

void Combiner::overflow() {
  writeMcsEof(outputPlace_.get());
  if (tf::closeChannel(output()) != 0)
    tf::fileError(2, 1, tf::strFormat("cannot write [%s]", output().path.c_str()));
  writer_.upperAddr = 0;
  writer_.byteAddr = 0;
  ++extraFiles_;
  std::string name = overflowFileName(baseName_, extraFiles_);
  tf::msgPrint(tf::strFormat("   => [%ld] bit limit reached; overflow to [%s]", static_cast<long>(byteLimit_) * 8,
                             name.c_str()),
               26, 1, 1);
  // Opening it replaces the file; an input may still be needed (or be
  // the one being read).
  for (const tf::ChannelPtr& input : inputs_)
    if (tf::sameFile(name, input->path))
      tf::reportError(tf::strFormat("(promwork) Overflow file [%s] is an input file; not replaced", name.c_str()));
  outputPlace_ = tf::makeChannel(name);
  output().attach(tf::openChannel(name, "w"));
  if (sizeIndex_ + 1 < settings_.promSizes.size()) ++sizeIndex_;
  byteLimit_ = settings_.promSizes[sizeIndex_] * 128;
  writeLinearAddressRecord(output(), 0);
  showMcsPage(0);
}

void Combiner::checkSizes() {
  for (std::int32_t size : settings_.promSizes) {
    std::int64_t bytes = static_cast<std::int64_t>(size) * 128;
    if (bytes > INT32_MAX || bytes < INT32_MIN)
      tf::reportError(tf::strFormat(
          "(promwork) PROM size [%ld] Kbits is out of range; sizes up to 16777215 Kbits are supported",
          static_cast<long>(size)));
  }
}

void Combiner::gapMessage(std::int64_t gap, std::int64_t first, std::int64_t last) {
  // Only the wording differs: the gap bytes are 0xFF either way.
  std::string text = settings_.padFF != 0
                         ? tf::strFormat("   * added [%ld] 0xFF bytes at addr range [0x%08X : 0x%08X]",
                                         static_cast<long>(gap), static_cast<unsigned>(first),
                                         static_cast<unsigned>(last))
                         : tf::strFormat("   * gap of [%ld] bytes at addr range [0x%08X : 0x%08X]",
                                         static_cast<long>(gap), static_cast<unsigned>(first),
                                         static_cast<unsigned>(last));
  tf::msgPrint(text, 18, 1, 1);
}

void Combiner::addressError(const tf::Channel& input, std::int32_t offset) {
  tf::msgPrint(tf::strFormat("(!)-> Error: [%s] addr + specified offset [0x%X] invalid", input.path.c_str(),
                             static_cast<unsigned>(offset)),
               18, 1, 1);
  tf::msgPrint("   => addr+offset will overwrite data from previous file(s)", 16, 1, 1);
  failed_ = true;
}

void Combiner::imageTooLarge(tf::Channel& input) {
  tf::reportError(tf::strFormat("(promwork) [%s] takes the image past addr [0x%08llX]; images of 2 GiB or more "
                                "are not supported",
                                input.path.c_str(), static_cast<long long>(kLastImageAddr)),
                  &input, 1);
}

void Combiner::putBytes(const std::uint8_t* bytes, std::int32_t n) {
  while (n > 0) {
    if (writer_.pending == 32) flushFull();
    std::int32_t part = std::min(32 - writer_.pending, n);
    std::memcpy(buffer_ + writer_.pending, bytes, static_cast<std::size_t>(part));
    writer_.pending += part;
    bytes += part;
    n -= part;
    gapOnly_ = false;
  }
}

void Combiner::addBytes(tf::Channel& input) {
  const std::uint8_t* bytes = nullptr;
  while (std::int32_t n = getMcsBytes(input, bytes)) {
    if (outputPos_ > kLastImageAddr - n) imageTooLarge(input);
    outputPos_ += n;
    fileBytes_ += n;
    putBytes(bytes, n);
  }
}

void Combiner::addBytesAtDataAddr(tf::Channel& input) {
  const std::uint8_t* bytes = nullptr;
  while (std::int32_t n = getMcsBytes(input, bytes)) {
    // The bytes of one record follow each other: only the first can open a
    // gap or go back. Addresses are 32-bit two's complement values.
    std::int32_t firstAbs = static_cast<std::int32_t>(static_cast<std::uint32_t>(mcsByteStream()->absAddress) -
                                                      static_cast<std::uint32_t>(n - 1));
    std::int64_t addr = static_cast<std::int64_t>(segBase_) + firstAbs;
    std::int64_t gap = 0;
    if (addr != expectedAddr_) {
      if (addr < expectedAddr_) {
        addressError(input, segBase_);
        return;
      }
      gap = addr - expectedAddr_;
    }
    // The image position never trails the expected address, so keeping it
    // in range keeps every other value in range too.
    if (outputPos_ + gap + n > kLastImageAddr) imageTooLarge(input);
    if (gap > 0 && settings_.addrGapWarning == 1) gapMessage(gap, expectedAddr_, addr - 1);
    expectedAddr_ = static_cast<std::int32_t>(addr + n);
    fileBytes_ += static_cast<std::int32_t>(gap + n);
    outputPos_ += static_cast<std::int32_t>(gap + n);
    putGap(gap);
    putBytes(bytes, n);
  }
}

void Combiner::addFile(tf::Channel& input) {
  input.attach(tf::openChannel(input.path, "r"));
  const bool relocate = relocating();
  const std::int32_t segAddr = relocate ? settings_.segAddrs[segIndex_] : 0;
  if (relocate)
    tf::msgPrint(tf::strFormat("-> adding bytes from MCS file [%s]; relocating to addr [0x%0X]", input.path.c_str(),
                               static_cast<unsigned>(segAddr)),
                 18, 1, 1);
  else
    tf::msgPrint(tf::strFormat("-> adding bytes from MCS file [%s]", input.path.c_str()), 18, 1, 1);
  fileBytes_ = 0;
  expectedAddr_ = 0;
  if (relocate) {
    segBase_ = expectedAddr_ = segAddr;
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
  if (settings_.useDataAddr == 1) addBytesAtDataAddr(input);
  else addBytes(input);
  if (relocate) ++segIndex_;
  tf::msgPrint(tf::strFormat("   => added [%20s] = %8ld bytes | %10lld bits", input.path.c_str(),
                             static_cast<long>(fileBytes_), static_cast<long long>(fileBytes_) * 8),
               18, 1, 1);
  tf::closeChannel(input);
  releaseMcsByteStream();
}

void Combiner::finish() {
  if (writer_.pending > 0) {
    std::fill(buffer_ + writer_.pending, buffer_ + 32, 0);
    pageStep();
    writeRecordLine(output(), static_cast<std::uint8_t>(writer_.pending), static_cast<std::uint16_t>(writer_.byteAddr),
                    kDataRecord, buffer_);
  }
  writeMcsEof(outputPlace_.get());
  tf::msgPrint(tf::strFormat("=> Total bytes written = [%ld | %lld bits]", static_cast<long>(outputPos_),
                             static_cast<long long>(outputPos_) * 8),
               4, 1, 1);
  tf::msgPrint(tf::strFormat("   - to output file [%s]", baseName_.c_str()), 4, 1, 1);
  if (!settings_.promSizes.empty() && extraFiles_ > 0) {
    tf::msgPrint(tf::strFormat(" and [%ld] additional output files", extraFiles_), 0, 1, 1);
    tf::msgPrint(tf::strFormat("     = [%s]", overflowFileName(baseName_, 1).c_str()), 4, 1, 1);
    if (extraFiles_ > 1)
      tf::msgPrint(tf::strFormat(" to [%s]", overflowFileName(baseName_, extraFiles_).c_str()), 0, 1, 1);
  }
  tf::msgPrint(tf::strFormat("   - max hex byte addr [0x%08X]", static_cast<unsigned>(outputPos_)), 20, 1, 1);
  if (failed_) tf::msgPrint("===> Error while combining MCS files", 16, 1, 1);
}

int Combiner::run() {
  const long n = static_cast<long>(inputs_.size());
  if (settings_.promSizes.empty())
    tf::msgPrint(tf::strFormat("Combining [%ld] MCS files", n), 20, 1, 1);
  else
    tf::msgPrint(tf::strFormat("Combining/partitioning [%ld] MCS files", n), 20, 1, 1);
  if (!settings_.promSizes.empty()) {
    checkSizes();
    byteLimit_ = settings_.promSizes.front() * 128;
  } else if (n == 1) {
    tf::msgPrint(tf::strFormat("- no partition size specified for single MCS file [%s]", inputs_.front()->path.c_str()),
                 16, 1, 1);
    return 0;
  } else {
    tf::msgPrint(tf::strFormat("- [%ld] MCS files will be combined into a single MCS file [%s]", n,
                               output().path.c_str()),
                 16, 1, 1);
  }
  writeMcsStart(output());
  baseName_ = output().path;
  for (tf::ChannelPtr& input : inputs_) {
    if (failed_) break;
    addFile(*input);
  }
  finish();
  return failed_ ? 0 : 1;
}

}  // namespace

std::string overflowFileName(const std::string& name, long n) {
  std::size_t dot = std::string::npos;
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

int combineMcs(tf::ChannelList& inputs, tf::ChannelPtr& outputPlace) {
  if (inputs.empty()) {
    tf::msgPrint("combineMcs NULL inp channel", 4, 1, 1);
    return 0;
  }
  Combiner combiner(inputs, outputPlace, runSettings());
  return combiner.run();
}

}  // namespace promwork
