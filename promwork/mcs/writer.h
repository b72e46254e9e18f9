// Writing MCS files: the end-of-file record, and the writer that lays byte
// sequences out in data records of up to 255 bytes (32 unless asked).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>

#include "common/block_writer.h"
#include "common/channel.h"
#include "promwork/mcs/record_core.h"

namespace promwork {

/// Writes the end-of-file record when the channel is open.
void writeMcsEof(tf::Channel* output);

/// Bytes of a full data record unless a run asks for another length.
inline constexpr std::int32_t kDataRecordBytes = 32;
/// The most data bytes a record can carry.
inline constexpr std::int32_t kMaxDataRecordBytes = 255;
/// Bytes in a Kbit, the unit of PROM and MCS file sizes.
inline constexpr std::int32_t kBytesPerKbit = 1024 / 8;

/// Lays a byte sequence out from address 0 (or from where moveTo() puts it)
/// in data records of at most Notes::recordBytes bytes, with an extended
/// linear address record before the first record of each 64 KiB page
/// written. No record crosses a page. When recordBytes is a power of two no
/// record crosses a multiple of it either: a run that starts or ends between
/// two multiples gets a shorter first or last record. Otherwise the records
/// carry recordBytes bytes each from where the run starts (or from the start
/// of the page, after a record cut short at a page's end). It starts the
/// file when made; finish() writes the last record, the start address record
/// if one was set, and the end-of-file record. Nothing new is written when
/// it goes away: a stop leaves the records written so far (with Notes::hold,
/// also those held) and nothing after the report.
class McsWriter {
 public:
  /// Called with the byte address of each new page before its first record.
  /// Returns false to go on in the same output (the writer then writes the
  /// page's address record); a hook that moves the data to another output
  /// calls restart() and returns true.
  using PageHook = std::function<bool(std::uint32_t pageAddr)>;

  /// What the writer shows besides the pages begun by full records.
  struct Notes {
    bool lastAddress = true;  ///< finish() notes the address after the last byte
    bool lastPage = false;    ///< a page begun by the last record is shown too
    bool progressEnd = true;  ///< finish() ends the console's progress line
    /// Records may wait in a block of text and go out together: at finish(),
    /// before a page hook, and when the writer goes away (also when a stop
    /// unwinds through it). Otherwise each put() hands its records on.
    bool hold = false;
    /// The most data bytes of a record, 1 to 255 (a value outside counts as
    /// the nearest end).
    std::int32_t recordBytes = kDataRecordBytes;
  };

  explicit McsWriter(tf::Channel& output) : McsWriter(output, Notes{}) {}
  McsWriter(tf::Channel& output, Notes notes, PageHook onPage = {});
  McsWriter(const McsWriter&) = delete;
  McsWriter& operator=(const McsWriter&) = delete;

  /// Adds bytes; a full record is written once the byte after it arrives.
  void put(std::span<const std::uint8_t> bytes) {
    // 1 to the room left; the bound of the buffer also rules out, at compile
    // time, the longer runs of a known size.
    if (bytes.size() - 1 < static_cast<std::size_t>(limit_ - pending_) && bytes.size() <= buffer_.size()) {
      std::memcpy(buffer_.data() + pending_, bytes.data(), bytes.size());  // the usual short run
      pending_ += static_cast<std::int32_t>(bytes.size());
      gapOnly_ = false;
      return;
    }
    putRun(bytes);
  }
  void put(std::uint8_t byte) {
    if (pending_ == limit_) writeFull();
    buffer_[static_cast<std::size_t>(pending_++)] = byte;
    gapOnly_ = false;
  }
  /// Adds `count` gap bytes (0xFF); records of nothing but gap bytes are
  /// left out, except the last one.
  void skipGap(std::int64_t count) { putGap(count, true); }
  /// Adds `count` gap bytes (0xFF) written like any other bytes.
  void padGap(std::int64_t count) { putGap(count, false); }

  /// Writes the record being filled; the next byte put goes to `address`,
  /// which must not be below the address of the next byte (the run stops
  /// with a report if it is). Nothing is written for the bytes skipped, not
  /// even page address records for pages without data: only the page of the
  /// next record written gets its address record. A record that holds gap
  /// bytes of skipGap() only is left out.
  void moveTo(std::uint32_t address);

  /// A start address record that finish() writes before the end-of-file
  /// record: type 03 with `value` = CS << 16 | IP, or type 05 with the
  /// 32-bit address.
  void setStartAddress(std::uint8_t type, std::uint32_t value);

  /// Writes the bytes still held as the last record, then the start address
  /// record if one was set and the end-of-file record.
  void finish();

  /// Continues in `output` from page 0, starting with its address record;
  /// the record being filled keeps its offset within its page. For a page
  /// hook that opened a new file.
  void restart(tf::Channel& output);

 private:
  void putRun(std::span<const std::uint8_t> bytes);
  void writeFull();
  void writeRecordAt(const std::uint8_t* data);
  std::size_t writeRecordsAt(const std::uint8_t* data, std::size_t n);
  void writePending(bool showPage);
  std::int32_t roomAt(std::uint32_t address) const;
  void stepPage(bool show);
  void putGap(std::int64_t count, bool leaveOut);
  void emit(const char* text, std::size_t n);
  void emitRecordLine(std::uint8_t count, std::uint16_t offset, std::uint8_t type, const std::uint8_t* data);

  tf::Channel* output_;
  Notes notes_;
  PageHook onPage_;
  std::int32_t recordBytes_;               // Notes::recordBytes, 1 to 255
  std::uint32_t alignMask_;                // recordBytes_ - 1 when a power of two, else 0
  std::uint32_t byteAddr_ = 0;             // address of the record being filled
  std::uint32_t upperAddr_ = 0;            // page of the last address record
  std::int32_t pending_ = 0;               // bytes in the buffer
  std::int32_t limit_;                     // bytes of the record being filled when full
  bool gapOnly_ = true;                    // the buffer holds gap bytes only
  std::optional<std::uint32_t> movedEnd_;  // after the record moveTo() wrote last
  std::uint8_t startType_ = 0;             // of setStartAddress(), 0 for none
  std::uint32_t startValue_ = 0;
  std::array<std::uint8_t, kMaxDataRecordBytes> buffer_{};
  std::optional<tf::BlockWriter> held_;  // with Notes::hold
};

/// Bytes the conversions read at a time for the writer.
inline constexpr std::int32_t kReadBlockBytes = 4096;

/// A block of kReadBlockBytes for a block reader to fill.
McsRecord makeReadBlock();

/// The bytes a block reader left in the block.
inline std::span<const std::uint8_t> blockBytes(const McsRecord& block) {
  return {block.data.data(), static_cast<std::size_t>(block.count)};
}

}  // namespace promwork
