// Writing MCS files: the end-of-file record, and the writer that lays a
// byte sequence out from address 0 in 32-byte data records.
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

/// Bytes of a full data record.
inline constexpr std::int32_t kDataRecordBytes = 32;
/// Bytes in a Kbit, the unit of PROM and MCS file sizes.
inline constexpr std::int32_t kBytesPerKbit = 1024 / 8;

/// Lays a byte sequence out from address 0 in full data records, with an
/// extended linear address record before each new 64 KiB page. It starts the
/// file when made; finish() writes the last record and the end-of-file
/// record. Nothing new is written when it goes away: a stop leaves the
/// records written so far (with Notes::hold, also those held) and nothing
/// after the report.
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
  };

  explicit McsWriter(tf::Channel& output) : McsWriter(output, Notes{}) {}
  McsWriter(tf::Channel& output, Notes notes, PageHook onPage = {});
  McsWriter(const McsWriter&) = delete;
  McsWriter& operator=(const McsWriter&) = delete;

  /// Adds bytes; a full record is written once the byte after it arrives.
  void put(std::span<const std::uint8_t> bytes) {
    if (bytes.size() <= static_cast<std::size_t>(kDataRecordBytes - pending_) && !bytes.empty()) {
      std::memcpy(buffer_.data() + pending_, bytes.data(), bytes.size());  // the usual short run
      pending_ += static_cast<std::int32_t>(bytes.size());
      gapOnly_ = false;
      return;
    }
    putRun(bytes);
  }
  void put(std::uint8_t byte) {
    if (pending_ == kDataRecordBytes) writeFull();
    buffer_[static_cast<std::size_t>(pending_++)] = byte;
    gapOnly_ = false;
  }
  /// Adds `count` gap bytes (0xFF); records of nothing but gap bytes are
  /// left out, except the last one.
  void skipGap(std::int64_t count) { putGap(count, true); }
  /// Adds `count` gap bytes (0xFF) written like any other bytes.
  void padGap(std::int64_t count) { putGap(count, false); }

  /// Writes the bytes still held as the last record, then the end-of-file
  /// record.
  void finish();

  /// Continues in `output` from address 0, starting with the address record
  /// of page 0. For a page hook that opened a new file.
  void restart(tf::Channel& output);

 private:
  void putRun(std::span<const std::uint8_t> bytes);
  void writeFull();
  void writeRecordAt(const std::uint8_t* data);
  void writeRecordsAt(const std::uint8_t* data, std::size_t records);
  void stepPage(bool show);
  void putGap(std::int64_t count, bool leaveOut);
  void emit(const char* text, std::size_t n);
  void emitRecordLine(std::uint8_t count, std::uint16_t offset, std::uint8_t type, const std::uint8_t* data);

  tf::Channel* output_;
  Notes notes_;
  PageHook onPage_;
  std::uint32_t byteAddr_ = 0;   // address of the record being filled
  std::uint32_t upperAddr_ = 0;  // page of the last address record
  std::int32_t pending_ = 0;     // bytes in the buffer
  bool gapOnly_ = true;          // the buffer holds gap bytes only
  std::array<std::uint8_t, kDataRecordBytes> buffer_{};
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
