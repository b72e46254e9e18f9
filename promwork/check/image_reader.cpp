/*
 * Turns the records of an MCS channel into pieces of data at absolute addresses, and gathers
 * counts, checksum errors and the start address as it goes. McsImageReader is the source of the
 * pieces; the other classes either stream them while they ascend or replay them from a SparseImage
 * filled first. scanImage tries streaming and falls back to the image by itself, while a user of
 * ImageSource chooses the way at construction and asks wentBack() afterwards.
 */
#include "promwork/check/image_reader.h"

#include "common/format.h"
#include "common/messages.h"

namespace promwork {

McsImageReader::McsImageReader(tf::Channel& channel, BadChecksum badChecksum, bool runs)
    : channel_(channel), badChecksum_(badChecksum), runs_(runs) {}

void McsImageReader::settleChecksum() {
  const std::uint8_t header[4] = {static_cast<std::uint8_t>(record_.count),
                                  static_cast<std::uint8_t>(record_.address >> 8),
                                  static_cast<std::uint8_t>(record_.address), static_cast<std::uint8_t>(record_.type)};
  const std::size_t count = static_cast<std::size_t>(record_.count);
  const unsigned computed = recordChecksum(header, std::span(record_.data.data(), count));
  const unsigned specified = static_cast<unsigned>(record_.checksum);
  if (computed == specified || badChecksum_ == BadChecksum::Ignore) return;
  if (badChecksum_ == BadChecksum::Collect) {
    facts_.checksumErrors.push_back({channel_.line(), specified, computed});
    return;
  }
  tf::reportError(tf::strFormat("[Line %ld]: Checksum mismatch: Specified [%02X] != Computed [%02X]",
                                static_cast<long>(channel_.line()), specified, computed),
                  &channel_, 1);
}

bool McsImageReader::readRecord(DataPiece& piece) {
  while (!ended_) {
    // A run can only follow a data record, whose end gives runNext_ as its address. When no byte
    // comes back, the next record is read singly below.
    if (afterData_ && runs_) {
      const std::size_t n = readDataRun(channel_, record_, kReading, run_, sizeof run_);
      if (n > 0) {
        piece = {runNext_, run_, n};
        runNext_ += n;
        line_ = channel_.line();
        return true;
      }
    }
    afterData_ = false;
    if (readMcsRecord(channel_, record_, kReading) != 1) break;
    // This test comes before the count because the type indexes the six counters.
    if (record_.type > kStartLinearRecord)
      tf::reportError(tf::strFormat("Invalid record type [%d]", record_.type), &channel_, 1);
    ++facts_.counts[record_.type];
    settleChecksum();
    line_ = channel_.line();
    switch (record_.type) {
      case kDataRecord:
        // An empty data record is counted and its checksum tested, but yields no piece, so callers
        // don't see a count of 0 from it.
        if (record_.count == 0) continue;
        piece = {addresses_.absolute(static_cast<std::uint16_t>(record_.address)), record_.data.data(),
                 static_cast<std::size_t>(record_.count)};
        runNext_ = piece.address + piece.count;
        afterData_ = true;
        return true;
      case kEofRecord: ended_ = true; break;
      case kStartSegmentRecord:
      case kStartLinearRecord:
        // A start record with fewer than four bytes is counted but leaves the start address as it
        // was.
        if (record_.count < 4) break;
        facts_.startType = static_cast<std::uint8_t>(record_.type);
        // High byte first: data 08 00 01 00 gives 0x08000100.
        facts_.startAddress = static_cast<std::uint32_t>(record_.data[0]) << 24 | record_.data[1] << 16 |
                              record_.data[2] << 8 | record_.data[3];
        break;
      default: addresses_.apply(record_);
    }
  }
  ended_ = true;
  return false;
}

bool McsImageReader::next(DataPiece& piece) {
  // The wrapped part goes out before anything is read, since its bytes still lie in the record or
  // run buffer that the next read overwrites.
  if (rest_.count > 0) {
    piece = rest_;
    rest_.count = 0;
    return true;
  }
  if (!readRecord(piece)) return false;
  if (piece.address + piece.count > kAddressSpace) {
    // 16 bytes at 0xFFFFFFF8 split into 8 there and 8 at address 0. Clearing afterData_ keeps a
    // run from continuing at runNext_, which now lies past 2^32.
    const std::size_t below = static_cast<std::size_t>(kAddressSpace - piece.address);
    rest_ = {0, piece.bytes + below, piece.count - below};
    piece.count = below;
    afterData_ = false;
  }
  return true;
}

bool AscendingPieces::next(DataPiece& piece) {
  if (wentBack_ || !reader_.next(piece)) return false;
  // After 16 bytes at 0x100, a piece at 0x110 passes and one at 0x108 ends the walk for good.
  if (piece.address < next_) {
    wentBack_ = true;
    return false;
  }
  next_ = piece.address + piece.count;
  return true;
}

SparseImagePieces::SparseImagePieces(const SparseImage& image) {
  // Only the pointers are kept, not the bytes, so the image must outlive these pieces and stay
  // unwritten.
  image.walk([&](std::uint64_t address, const std::uint8_t* bytes, std::size_t n) {
    pieces_.push_back({address, bytes, n});
  });
}

bool SparseImagePieces::next(DataPiece& piece) {
  if (at_ == pieces_.size()) return false;
  piece = pieces_[at_++];
  return true;
}

void readIntoImage(McsImageReader& reader, SparseImage& image) {
  DataPiece piece;
  while (reader.next(piece)) image.write(piece.address, piece.bytes, piece.count, reader.line());
}

namespace {

// Ends the streaming read of a file whose records go back.
struct WentBack {};

}  // namespace

ImageScan scanImage(tf::Channel& input, BadChecksum badChecksum, const LayoutAccumulator& layout, SparseImage& image,
                    const std::function<void(const DataPiece&)>& streamed) {
  ImageScan scan;
  input.attach(tf::openChannel(input.path, "r"));
  try {
    McsImageReader reader(input, badChecksum, false);
    // A copy, so that `layout` is still in its starting state for the second pass.
    LayoutAccumulator ascending = layout;
    reader.forEach([&](const DataPiece& piece) {
      // Thrown because forEach has no other way to stop early; tested before `streamed` sees the
      // piece.
      if (!ascending.accepts(piece.address)) throw WentBack{};
      if (streamed) streamed(piece);
      ascending.add(piece.address, piece.bytes, piece.count);
    });
    scan.facts = reader.facts();
    scan.layout = ascending.finish();
    tf::closeChannel(input);
    return scan;
  } catch (const WentBack&) {
  }
  tf::reopenChannel(input, "r");
  // A new reader starts with empty facts and address state, so records of the abandoned pass
  // aren't counted twice.
  McsImageReader reader(input, badChecksum, false);
  readIntoImage(reader, image);
  tf::closeChannel(input);
  LayoutAccumulator walked = layout;
  image.walk([&](std::uint64_t address, const std::uint8_t* bytes, std::size_t n) { walked.add(address, bytes, n); });
  scan.facts = reader.facts();
  scan.layout = walked.finish();
  scan.overlaps = image.overlaps();
  scan.ascending = false;
  return scan;
}

ImageSource::ImageSource(tf::Channel& input, BadChecksum badChecksum, bool sparse) : input_(input) {
  tf::reopenChannel(input, "r");
  // Runs are off for the sparse image because it stores a line with each piece, and a run has one
  // line for several records.
  reader_ = std::make_unique<McsImageReader>(input, badChecksum, !sparse);
  if (sparse) {
    // The image must be full before its pieces are listed, as the list is made once.
    readIntoImage(*reader_, image_);
    sparse_ = std::make_unique<SparseImagePieces>(image_);
  } else {
    ascending_ = std::make_unique<AscendingPieces>(*reader_);
  }
}

ImageSource::~ImageSource() { tf::closeChannel(input_); }

}  // namespace promwork
