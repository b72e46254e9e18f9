#include "promwork/mcs/writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "common/format.h"
#include "common/messages.h"

namespace promwork {

void writeMcsEof(tf::Channel* output) {
  if (output != nullptr && output->isOpen()) output->write(":00000001FF\n");
}

namespace {

constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;
constexpr std::uint32_t kPageBytes = 0x10000;

// Shows "Byte addr [..] hex" for a new 64 KiB page on the console's progress line.
void showMcsPage(std::uint32_t byteAddr) {
  tf::msgPrint(tf::strFormat("Byte addr [%010X] hex", byteAddr), tf::kProgress, tf::To::Console);
}

// The address of the 64 KiB page that holds `address`.
std::uint32_t pageOf(std::uint32_t address) { return address & ~(kPageBytes - 1); }

std::int32_t validRecordBytes(std::int32_t recordBytes) { return std::clamp(recordBytes, 1, kMaxDataRecordBytes); }

}  // namespace

McsWriter::McsWriter(tf::Channel& output, Notes notes, PageHook onPage)
    : output_(&output),
      notes_(notes),
      onPage_(std::move(onPage)),
      recordBytes_(validRecordBytes(notes.recordBytes)),
      alignMask_(std::has_single_bit(static_cast<unsigned>(recordBytes_)) ? static_cast<std::uint32_t>(recordBytes_ - 1)
                                                                          : 0),
      limit_(roomAt(0)) {
  if (notes_.hold) held_.emplace(output);
  emit(":020000020000FC\n", 16);
}

void McsWriter::emit(const char* text, std::size_t n) {
  if (held_) held_->append(text, n);
  else output_->write(text, n);
}

void McsWriter::emitRecordLine(std::uint8_t count, std::uint16_t offset, std::uint8_t type, const std::uint8_t* data) {
  char line[kMaxRecordLine];
  emit(line, formatRecordLine(line, count, offset, type, data));
}

// The bytes of a record that starts at `address`: up to the next multiple of
// the record length when it is a power of two (a multiple of it never
// crosses a page), else the record length cut at the page's end.
std::int32_t McsWriter::roomAt(std::uint32_t address) const {
  if (alignMask_ != 0) return recordBytes_ - static_cast<std::int32_t>(address & alignMask_);
  return static_cast<std::int32_t>(
      std::min<std::uint32_t>(static_cast<std::uint32_t>(recordBytes_), kPageBytes - (address & (kPageBytes - 1))));
}

void McsWriter::putRun(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* at = bytes.data();
  std::size_t n = bytes.size();
  while (n > 0) {
    if (pending_ == limit_) {
      writeFull();
      // Records followed by more bytes go out straight from the run.
      const std::size_t written = writeRecordsAt(at, n);
      at += written;
      n -= written;
    }
    const std::size_t k = std::min(n, static_cast<std::size_t>(limit_ - pending_));
    std::memcpy(buffer_.data() + pending_, at, k);
    pending_ += static_cast<std::int32_t>(k);
    gapOnly_ = false;
    at += k;
    n -= k;
  }
}

void McsWriter::putGap(std::int64_t count, bool leaveOut) {
  const std::int64_t full = recordBytes_;
  while (count > 0) {
    if (pending_ == limit_) {
      if (leaveOut && gapOnly_ && (byteAddr_ >> 16) <= upperAddr_) {
        // Records of nothing but gap bytes are left out, and nothing happens
        // until the next page begins: skip the page's whole records (or up
        // to the gap's end) at once, the last one staying full.
        const std::uint64_t next = std::uint64_t{byteAddr_} + static_cast<std::uint64_t>(limit_);
        const std::uint64_t pageEnd = std::uint64_t{pageOf(byteAddr_)} + kPageBytes;
        const std::int64_t records = std::min(static_cast<std::int64_t>(pageEnd - next) / full, count / full);
        if (records > 0) {
          byteAddr_ = static_cast<std::uint32_t>(next + static_cast<std::uint64_t>((records - 1) * full));
          pending_ = limit_ = recordBytes_;
          count -= records * full;
          continue;
        }
      }
      writeFull();
    }
    const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(limit_ - pending_, count));
    std::memset(buffer_.data() + pending_, 0xFF, static_cast<std::size_t>(n));
    pending_ += n;
    count -= n;
    if (!leaveOut) gapOnly_ = false;
  }
}

// Writes the full buffer as a data record (unless it holds gap bytes only).
// It is written because another byte arrived, which must still have an
// address.
void McsWriter::writeFull() {
  if (gapOnly_) writeRecordAt(nullptr);
  else writeRecordAt(buffer_.data());
  pending_ = 0;
  gapOnly_ = true;
}

// Writes a full record of `data` (nothing for gap bytes only: nullptr) at
// the current address, after the page's address record when it starts a
// new page, and moves on to the next record.
void McsWriter::writeRecordAt(const std::uint8_t* data) {
  if (std::uint64_t{byteAddr_} + static_cast<std::uint64_t>(limit_) == kAddressSpace)
    tf::reportError(
        tf::strFormat("(promwork) more than 4 GiB of data do not fit the MCS file [%s]", output_->path.c_str()));
  if ((byteAddr_ >> 16) > upperAddr_) stepPage(true);
  if (data != nullptr)
    emitRecordLine(static_cast<std::uint8_t>(limit_), static_cast<std::uint16_t>(byteAddr_), kDataRecord, data);
  byteAddr_ += static_cast<std::uint32_t>(limit_);
  limit_ = roomAt(byteAddr_);
}

// Writes the full records of the `n` bytes at `data` that more bytes follow,
// like writeRecordAt, those of full length within the current page in
// blocks of text of many records. Returns the bytes written.
std::size_t McsWriter::writeRecordsAt(const std::uint8_t* data, std::size_t n) {
  constexpr std::size_t kTextBytes = 8192;
  char text[kTextBytes];
  const std::size_t full = static_cast<std::size_t>(recordBytes_);
  const std::size_t linesPerBlock = kTextBytes / (12 + 2 * full);  // ":", 4 + full + 1 bytes, "\n"
  std::size_t done = 0;
  while (n - done > static_cast<std::size_t>(limit_)) {
    // The records that end within the current page and before the end of
    // the address space need no address record or report.
    const std::uint64_t plainEnd = std::min(std::uint64_t{upperAddr_ + 1} << 16, kAddressSpace - 1);
    if (static_cast<std::size_t>(limit_) != full || std::uint64_t{byteAddr_} + full > plainEnd) {
      const std::size_t count = static_cast<std::size_t>(limit_);
      writeRecordAt(data + done);
      done += count;
      continue;
    }
    const std::size_t records =
        std::min({(n - done - 1) / full, static_cast<std::size_t>((plainEnd - byteAddr_) / full), linesPerBlock});
    // Locals, which the calls cannot change.
    char* p = text;
    const std::uint8_t* at = data + done;
    std::uint32_t address = byteAddr_;
    const auto count = static_cast<std::uint8_t>(full);
    for (std::size_t k = 0; k < records; ++k, at += full, address += count)
      p += formatRecordLine(p, count, static_cast<std::uint16_t>(address), kDataRecord, at);
    done += records * full;
    byteAddr_ = address;
    limit_ = roomAt(byteAddr_);
    emit(text, static_cast<std::size_t>(p - text));
  }
  return done;
}

void McsWriter::stepPage(bool show) {
  if ((byteAddr_ >> 16) <= upperAddr_) return;
  if (onPage_) {
    if (held_) held_->flush();  // the hook may write to the output or close it
    if (onPage_(pageOf(byteAddr_))) return;
  }
  upperAddr_ = byteAddr_ >> 16;
  const std::uint8_t upper[2] = {static_cast<std::uint8_t>(upperAddr_ >> 8), static_cast<std::uint8_t>(upperAddr_)};
  emitRecordLine(2, 0, kLinearRecord, upper);
  if (show) showMcsPage(pageOf(byteAddr_));
}

// Writes the bytes in the buffer as a record, shorter than a full one when
// they are fewer, after the page's address record when it starts a new page.
void McsWriter::writePending(bool showPage) {
  stepPage(showPage);
  std::fill(buffer_.begin() + pending_, buffer_.end(), 0);
  emitRecordLine(static_cast<std::uint8_t>(pending_), static_cast<std::uint16_t>(byteAddr_), kDataRecord,
                 buffer_.data());
}

void McsWriter::moveTo(std::uint32_t address) {
  const std::uint64_t next = std::uint64_t{byteAddr_} + static_cast<std::uint64_t>(pending_);
  if (address < next)
    tf::reportError(tf::strFormat("(promwork) MCS byte addr [0x%08X] is below the next byte's addr [0x%08llX]", address,
                                  static_cast<unsigned long long>(next)));
  if (pending_ > 0 && !gapOnly_) {
    writePending(true);
    movedEnd_ = static_cast<std::uint32_t>(next);
  }
  byteAddr_ = address;
  pending_ = 0;
  gapOnly_ = true;
  limit_ = roomAt(address);
}

void McsWriter::setStartAddress(std::uint8_t type, std::uint32_t value) {
  startType_ = type;
  startValue_ = value;
}

void McsWriter::finish() {
  if (pending_ > 0) {
    if (notes_.lastAddress)
      tf::msgPrint(tf::strFormat("- max MCS byte addr [0x%08X]", byteAddr_ + static_cast<std::uint32_t>(pending_)),
                   tf::kProgress, tf::To::Console);
    writePending(notes_.lastPage);
  } else if (movedEnd_ && notes_.lastAddress) {
    tf::msgPrint(tf::strFormat("- max MCS byte addr [0x%08X]", *movedEnd_), tf::kProgress, tf::To::Console);
  }
  if (startType_ != 0) {
    const std::uint8_t value[4] = {static_cast<std::uint8_t>(startValue_ >> 24),
                                   static_cast<std::uint8_t>(startValue_ >> 16),
                                   static_cast<std::uint8_t>(startValue_ >> 8), static_cast<std::uint8_t>(startValue_)};
    emitRecordLine(4, 0, startType_, value);
  }
  if (held_) held_->flush();
  writeMcsEof(output_);
  // Ends the progress line on the console (and a line in the log).
  if (notes_.progressEnd) tf::msgPrint(" ", tf::kBlankBefore, tf::To::Both);
}

void McsWriter::restart(tf::Channel& output) {
  output_ = &output;
  if (held_) held_->retarget(output);
  byteAddr_ &= kPageBytes - 1;
  upperAddr_ = 0;
  const std::uint8_t upper[2] = {0, 0};
  emitRecordLine(2, 0, kLinearRecord, upper);
  showMcsPage(0);
}

McsRecord makeReadBlock() {
  McsRecord block;
  block.count = kReadBlockBytes;
  block.data.assign(kReadBlockBytes, 0);
  return block;
}

}  // namespace promwork
