// Reading an MCS file's data for the checks: its records one by one, each
// data record as a piece at its absolute address, with the record counts,
// the checksum errors and the start address gathered on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/channel.h"
#include "promwork/check/diff.h"
#include "promwork/check/layout.h"
#include "promwork/mcs/bytestream.h"
#include "promwork/mcs/record.h"

namespace promwork {

/// A record whose checksum byte is not the one its bytes call for.
struct ChecksumError {
  std::int64_t line = 0;
  unsigned specified = 0;
  unsigned computed = 0;
};

/// What a file's records say besides their data.
struct RecordFacts {
  std::uint64_t counts[6] = {};  ///< records of types 00 to 05
  std::vector<ChecksumError> checksumErrors;
  std::optional<std::uint32_t> startAddress;  ///< of the last type 03 or 05 record
  std::uint8_t startType = 0;                 ///< that record's type
};

/// What the reader does with a record whose checksum does not match.
enum class BadChecksum {
  Collect,  ///< lists it in the facts and takes its data as read
  Stop,     ///< stops the run with the reader's message at its line
  Ignore,   ///< takes its data as read
};

/// Reads one MCS file's records from its channel, which must be open.
/// Addresses wrap at 2^32: a record that passes the top continues at 0, as
/// a second piece.
class McsImageReader {
 public:
  /// With `runs`, the data records that continue one another come as one
  /// piece where the channel's buffer allows; each piece's line is then
  /// that of a record in it.
  McsImageReader(tf::Channel& channel, BadChecksum badChecksum, bool runs);
  McsImageReader(const McsImageReader&) = delete;
  McsImageReader& operator=(const McsImageReader&) = delete;

  /// The next piece of data in reading order; false at the end-of-file
  /// record or the end of the input. The bytes are valid until the next call.
  bool next(DataPiece& piece);
  /// Hands every piece to `take(piece)` in reading order, like next(),
  /// but faster: the plain data records that continue one another come
  /// gathered into one piece. A piece's line is not kept.
  template <class Take>
  void forEach(Take&& take) {
    DataPiece piece;
    while (next(piece)) {
      if (!afterData_ || rest_.count > 0) {
        take(piece);
        continue;
      }
      // This record and the plain data records that follow it.
      std::size_t gathered = 0;
      std::uint64_t from = 0;
      const auto gather = [&](std::uint64_t address, const std::uint8_t* bytes, std::size_t n) {
        if (gathered > 0 && (address != from + gathered || gathered + n > sizeof gather_)) {
          take(DataPiece{from, gather_, gathered});
          gathered = 0;
        }
        if (gathered == 0) from = address;
        std::memcpy(gather_ + gathered, bytes, n);
        gathered += n;
      };
      gather(piece.address, piece.bytes, piece.count);
      readDataRecords(channel_, record_, kReading, [&](const McsRecord& record) {
        ++facts_.counts[kDataRecord];
        const DataPiece next{addresses_.absolute(static_cast<std::uint16_t>(record.address)), record.data.data(),
                             static_cast<std::size_t>(record.count)};
        if (next.address + next.count <= kAddressSpace) {
          gather(next.address, next.bytes, next.count);
          return;
        }
        if (gathered > 0) take(DataPiece{from, gather_, gathered});
        gathered = 0;
        wrapAndTake(next, take);
      });
      if (gathered > 0) take(DataPiece{from, gather_, gathered});
    }
  }

  /// The line of the record the last piece came from.
  std::int64_t line() const { return line_; }

  const RecordFacts& facts() const { return facts_; }

 private:
  bool readRecord(DataPiece& piece);
  // The checksums are tested here (settleChecksum), so the record reader
  // takes each one as its line gives it and reports nothing of its own.
  static constexpr ReaderOptions kReading{.checksumTest = false};
  static constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;

  template <class Take>
  static void wrapAndTake(DataPiece piece, Take& take) {
    if (piece.address + piece.count > kAddressSpace) {
      const std::size_t below = static_cast<std::size_t>(kAddressSpace - piece.address);
      take(DataPiece{piece.address, piece.bytes, below});
      piece = {0, piece.bytes + below, piece.count - below};
    }
    take(piece);
  }
  void settleChecksum();

  tf::Channel& channel_;
  BadChecksum badChecksum_;
  bool runs_;
  McsRecord record_;
  McsAddressState addresses_;
  RecordFacts facts_;
  std::int64_t line_ = 0;
  bool ended_ = false;
  bool afterData_ = false;     ///< the last record read was a data record taken whole
  std::uint64_t runNext_ = 0;  ///< where a run that continues it starts
  DataPiece rest_;             ///< the part of a record that wrapped past 2^32
  std::uint8_t run_[4096];
  std::uint8_t gather_[4096];  ///< forEach's records gathered into one piece
};

/// Hands out a reader's pieces while they ascend; a piece below the end of
/// the data before sets wentBack() and ends the walk.
class AscendingPieces {
 public:
  explicit AscendingPieces(McsImageReader& reader) : reader_(reader) {}
  bool next(DataPiece& piece);
  bool wentBack() const { return wentBack_; }

 private:
  McsImageReader& reader_;
  std::uint64_t next_ = 0;
  bool wentBack_ = false;
};

/// Hands out a sparse image's data in address order, in pieces.
class SparseImagePieces {
 public:
  explicit SparseImagePieces(const SparseImage& image);
  bool next(DataPiece& piece);

 private:
  std::vector<DataPiece> pieces_;
  std::size_t at_ = 0;
};

/// Writes every piece a reader hands out into `image`, with its line.
void readIntoImage(McsImageReader& reader, SparseImage& image);

/// What scanImage finds in one file.
struct ImageScan {
  RecordFacts facts;
  ImageLayout layout;
  std::vector<RecordOverlap> overlaps;
  bool ascending = true;  ///< false: the records went back, and the sparse image holds the data
};

/// Reads one file's facts and layout (`layout` as it starts, with its read
/// window) from `input`, opened here and closed at the end: streamed while
/// the records ascend; when they go back, read again from its start, whole,
/// into `image`, whose data then gives the layout and the overlaps.
/// `streamed`, when given, is handed every piece of the streaming read in
/// ascending order; once the records go back (ascending false) what it was
/// handed is void.
ImageScan scanImage(tf::Channel& input, BadChecksum badChecksum, const LayoutAccumulator& layout, SparseImage& image,
                    const std::function<void(const DataPiece&)>& streamed = {});

/// One input's data in address order: streamed while its records ascend
/// (wentBack() then tells when they did not), or from a sparse image read
/// whole first. The channel is opened afresh and closed at the end.
class ImageSource {
 public:
  ImageSource(tf::Channel& input, BadChecksum badChecksum, bool sparse);
  ~ImageSource();
  ImageSource(const ImageSource&) = delete;
  ImageSource& operator=(const ImageSource&) = delete;

  bool next(DataPiece& piece) { return sparse_ ? sparse_->next(piece) : ascending_->next(piece); }
  bool wentBack() const { return ascending_ && ascending_->wentBack(); }
  /// What the records said besides their data, as far as they were read.
  const RecordFacts& facts() const { return reader_->facts(); }

 private:
  tf::Channel& input_;
  std::unique_ptr<McsImageReader> reader_;
  std::unique_ptr<AscendingPieces> ascending_;
  SparseImage image_;
  std::unique_ptr<SparseImagePieces> sparse_;
};

}  // namespace promwork
