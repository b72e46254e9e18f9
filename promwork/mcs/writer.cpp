#include "promwork/mcs/writer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/format.h"
#include "common/messages.h"

namespace promwork {

void writeMcsEof(tf::Channel* output) {
  if (output != nullptr && output->isOpen()) output->write(":00000001FF\n");
}

namespace {

constexpr std::uint32_t kLastRecordAddr = 0x100000000u - kDataRecordBytes;

// Shows "Byte addr [..] hex" for a new 64 KiB page on the console's progress line.
void showMcsPage(std::uint32_t byteAddr) {
  tf::msgPrint(tf::strFormat("Byte addr [%010X] hex", byteAddr), tf::kProgress, tf::To::Console);
}

}  // namespace

McsWriter::McsWriter(tf::Channel& output, Notes notes, PageHook onPage)
    : output_(&output), notes_(notes), onPage_(std::move(onPage)) {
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

void McsWriter::putRun(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* at = bytes.data();
  std::size_t n = bytes.size();
  while (n > 0) {
    if (pending_ == kDataRecordBytes) {
      writeFull();
      // Records followed by more bytes go out straight from the run.
      const std::size_t records = (n - 1) / kDataRecordBytes;
      writeRecordsAt(at, records);
      at += records * kDataRecordBytes;
      n -= records * kDataRecordBytes;
    }
    std::size_t room = static_cast<std::size_t>(kDataRecordBytes - pending_);
    std::size_t k = n < room ? n : room;
    std::memcpy(buffer_.data() + pending_, at, k);
    pending_ += static_cast<std::int32_t>(k);
    gapOnly_ = false;
    at += k;
    n -= k;
  }
}

void McsWriter::putGap(std::int64_t count, bool leaveOut) {
  while (count > 0) {
    if (pending_ == kDataRecordBytes) {
      if (leaveOut && gapOnly_ && count >= kDataRecordBytes && (byteAddr_ >> 16) <= upperAddr_) {
        // Records of nothing but gap bytes are left out, and nothing happens
        // until the next page begins: skip to it (or to the gap's end) at once.
        std::uint32_t pageEnd = (byteAddr_ | 0xFFFFu) + 1u;
        std::int64_t records =
            std::min<std::int64_t>((pageEnd - byteAddr_) / kDataRecordBytes, count / kDataRecordBytes);
        byteAddr_ += static_cast<std::uint32_t>(records * kDataRecordBytes);
        count -= records * kDataRecordBytes;
        continue;
      }
      writeFull();
    }
    std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(kDataRecordBytes - pending_, count));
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
  if (byteAddr_ == kLastRecordAddr)
    tf::reportError(
        tf::strFormat("(promwork) more than 4 GiB of data do not fit the MCS file [%s]", output_->path.c_str()));
  if ((byteAddr_ >> 16) > upperAddr_) stepPage(true);
  if (data != nullptr) emitRecordLine(kDataRecordBytes, static_cast<std::uint16_t>(byteAddr_), kDataRecord, data);
  byteAddr_ += kDataRecordBytes;
}

// Writes `records` full records of `data` like writeRecordAt, those within
// the current page in blocks of text of many records.
void McsWriter::writeRecordsAt(const std::uint8_t* data, std::size_t records) {
  constexpr std::size_t kBatch = 64;
  constexpr std::size_t kLine = 1 + 2 * (4 + kDataRecordBytes + 1) + 1;
  char text[kBatch * kLine];
  while (records > 0) {
    // The records before the next page and before the last record of the
    // address space need no address record or report.
    const std::uint64_t limit = std::min<std::uint64_t>((std::uint64_t{upperAddr_} + 1) << 16, kLastRecordAddr);
    const std::size_t plain =
        byteAddr_ < limit ? std::min<std::size_t>({records, kBatch, (limit - byteAddr_) / kDataRecordBytes}) : 0;
    if (plain == 0) {
      writeRecordAt(data);
      data += kDataRecordBytes;
      --records;
      continue;
    }
    char* p = text;
    for (std::size_t k = 0; k < plain; ++k) {
      p += formatRecordLine(p, kDataRecordBytes, static_cast<std::uint16_t>(byteAddr_), kDataRecord, data);
      data += kDataRecordBytes;
      byteAddr_ += kDataRecordBytes;
    }
    emit(text, static_cast<std::size_t>(p - text));
    records -= plain;
  }
}

void McsWriter::stepPage(bool show) {
  if ((byteAddr_ >> 16) <= upperAddr_) return;
  if (onPage_) {
    if (held_) held_->flush();  // the hook may write to the output or close it
    if (onPage_(byteAddr_)) return;
  }
  ++upperAddr_;
  const std::uint8_t upper[2] = {static_cast<std::uint8_t>(upperAddr_ >> 8), static_cast<std::uint8_t>(upperAddr_)};
  emitRecordLine(2, 0, kLinearRecord, upper);
  if (show) showMcsPage(byteAddr_);
}

void McsWriter::finish() {
  if (pending_ > 0) {
    if (notes_.lastAddress)
      tf::msgPrint(tf::strFormat("- max MCS byte addr [0x%08X]", byteAddr_ + static_cast<std::uint32_t>(pending_)),
                   tf::kProgress, tf::To::Console);
    stepPage(notes_.lastPage);
    std::fill(buffer_.begin() + pending_, buffer_.end(), 0);
    emitRecordLine(static_cast<std::uint8_t>(pending_), static_cast<std::uint16_t>(byteAddr_), kDataRecord,
                   buffer_.data());
  }
  if (held_) held_->flush();
  writeMcsEof(output_);
  // Ends the progress line on the console (and a line in the log).
  if (notes_.progressEnd) tf::msgPrint(" ", tf::kBlankBefore, tf::To::Both);
}

void McsWriter::restart(tf::Channel& output) {
  output_ = &output;
  if (held_) held_->retarget(output);
  byteAddr_ = 0;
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
