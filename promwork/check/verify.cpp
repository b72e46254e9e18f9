/*
 * Compares an image with a raw read-back file whose first byte stands for the address
 * options.base. ImageSource hands out pieces of the image, Verifier turns each address into a file
 * offset and fetches the bytes through Readback, and DiffCollector gathers the differences for the
 * console lines, the report and the return value. Should the records turn out to go back, the pass
 * is dropped and a second one runs over a sparse image.
 */
#include "promwork/check/verify.h"

#include <cstdio>
#include <memory>

#include "common/format.h"
#include "common/messages.h"
#include "common/platform.h"
#include "common/run_context.h"
#include "promwork/check/image_reader.h"
#include "promwork/check/report.h"
#include "promwork/modes.h"

namespace promwork {

namespace {

struct FileCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// The read-back file, read forward in blocks as the image's ascending
// addresses ask for its bytes.
class Readback {
 public:
  // size_ is read through stream_, so stream_ must stay declared before it: members are
  // initialised in declaration order.
  explicit Readback(const std::string& path)
      : stream_(tf::openChannel(path, "r")), size_(tf::streamSize(stream_.get())) {}
  std::uint64_t size() const { return size_; }

  /// Up to kBlock bytes from `offset` on (below size()), as many as are
  /// there and `n` at most; sets `got` to their number.
  const std::uint8_t* bytes(std::uint64_t offset, std::size_t n, std::size_t& got) {
    // Reads the file again only when offset lies outside the block held, so small ascending pieces
    // share one read. A lower offset also reloads, which lets a second pass start over on the same
    // object.
    if (offset < at_ || offset >= at_ + held_) {
      at_ = offset;
      held_ = tf::seekFromStart(stream_.get(), offset) ? std::fread(block_, 1, sizeof block_, stream_.get()) : 0;
    }
    // The answer stops at the end of the block: with a full block held from offset 0, asking for
    // 16 bytes at 65530 gives 6, and the caller asks again for the rest. The pointer is good until
    // the next call, which may overwrite the block.
    got = static_cast<std::size_t>(std::min<std::uint64_t>(n, at_ + held_ - offset));
    return block_ + (offset - at_);
  }

 private:
  static constexpr std::size_t kBlock = 65536;
  std::unique_ptr<std::FILE, FileCloser> stream_;
  std::uint64_t size_ = 0;
  std::uint64_t at_ = 0;
  std::size_t held_ = 0;
  std::uint8_t block_[kBlock];
};

// Checks image pieces in ascending address order against the read-back.
class Verifier {
 public:
  Verifier(Readback& readback, DiffCollector& diff, const VerifyOptions& options)
      : readback_(readback), diff_(diff), options_(options) {}

  void piece(const std::string& image, const DataPiece& piece) {
    if (piece.address < options_.base)
      tf::reportError(tf::strFormat("MCS file [%s] holds bytes below the read-back's base [%s], the first at [%s]",
                                    image.c_str(), hexAddress(options_.base).c_str(),
                                    hexAddress(piece.address).c_str()));
    // started_ keeps the stretch between the base and the first piece from counting as a hole.
    // Since holes are looked at only when a later piece arrives, read-back bytes after the image's
    // last address are not compared either.
    if (options_.padFF && started_ && piece.address > next_) holeReadsErased(next_, piece.address);
    started_ = true;
    next_ = piece.address + piece.count;
    std::uint64_t address = piece.address;
    const std::uint8_t* bytes = piece.bytes;
    std::size_t left = piece.count;
    while (left > 0) {
      const std::uint64_t offset = address - options_.base;
      std::size_t n = left;
      // A piece may run over the end of the file: with a size of 0x100, 16 bytes at offset 0xF8
      // are compared for 8 and reported missing for the other 8.
      if (offset >= readback_.size()) {
        diff_.missing(address, bytes, n);
      } else {
        // left is the limit asked for; n comes back as the count obtained and drives the advance
        // below.
        const std::uint8_t* read = readback_.bytes(offset, left, n);
        diff_.both(address, bytes, read, n);
      }
      address += n;
      bytes += n;
      left -= n;
    }
  }

 private:
  // The read-back's bytes in the image's hole [from, to) must be 0xFF.
  void holeReadsErased(std::uint64_t from, std::uint64_t to) {
    // Clipped to the file's end, so a hole wholly past it checks nothing.
    const std::uint64_t end = std::min(to, options_.base + readback_.size());
    while (from < end) {
      std::size_t n = 0;
      const std::uint8_t* read = readback_.bytes(
          from - options_.base, static_cast<std::size_t>(std::min<std::uint64_t>(end - from, 65536)), n);
      diff_.onlySecond(from, read, n);
      from += n;
    }
  }

  // Held by reference: these must outlive the verifier, which is made anew for each pass.
  Readback& readback_;
  DiffCollector& diff_;
  const VerifyOptions& options_;
  bool started_ = false;
  std::uint64_t next_ = 0;
};

}  // namespace

int verifyReadback(tf::ChannelList& inputs, tf::Channel& output, const VerifyOptions& options) {
  requireTwoInputs(inputs, "-verify", " (MCS image, read-back)");
  tf::Channel& image = *inputs[0];
  const std::string& readbackPath = inputs[1]->path;
  tf::msgPrint(tf::strFormat("-> reading MCS file [%s]", image.path.c_str()), tf::kProgressThenLine, tf::To::Both);
  tf::msgPrint(
      tf::strFormat("-> reading read-back [%s] from [%s]", readbackPath.c_str(), hexAddress(options.base).c_str()),
      tf::kProgressThenLine, tf::To::Both);
  const BadChecksum badChecksum = options.testChecksums ? BadChecksum::Stop : BadChecksum::Ignore;
  // Opened once, outside the loop, as both passes can use it.
  Readback readback(readbackPath);
  // An image whose records go back is read again, whole, into a sparse image.
  for (bool sparse = false;; sparse = true) {
    // A hole's byte is checked only with -padFF (by the verifier), and then must be 0xFF.
    DiffCollector diff(true);
    // The collector and the verifier live for one pass, so differences and hole positions found
    // before the records went back do not leak into the sparse pass.
    Verifier verifier(readback, diff, options);
    ImageSource source(image, badChecksum, sparse);
    DataPiece piece;
    while (source.next(piece)) verifier.piece(image.path, piece);
    // Must come before the result is looked at: an abandoned pass has covered only part of the
    // image.
    if (source.wentBack()) continue;
    if (diff.equal())
      tf::msgPrint(tf::strFormat("==> read-back [%s] matches MCS file [%s]", readbackPath.c_str(), image.path.c_str()),
                   tf::kLine, tf::To::Both);
    else
      tf::msgPrint(tf::strFormat("==> read-back [%s] differs from MCS file [%s]: [%llu] bytes in %llu range(s)",
                                 readbackPath.c_str(), image.path.c_str(),
                                 static_cast<unsigned long long>(diff.differingBytes()),
                                 static_cast<unsigned long long>(diff.differences().size())),
                   tf::kLine, tf::To::Both);
    const std::string heading = tf::strFormat("image     [%s]\nread-back [%s] from %s\n", image.path.c_str(),
                                              readbackPath.c_str(), hexAddress(options.base).c_str());
    output.write(options.json ? differencesJson(diff)
                              : tf::strFormat("%s %s\n", tf::profile().mark, tf::profile().title) +
                                    differencesText(heading, diff));
    return diff.equal() ? 1 : kFoundDifferences;
  }
}

}  // namespace promwork
