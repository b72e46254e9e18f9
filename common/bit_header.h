// The header a BIT file starts with, read from the file's first bytes.
//
// The layout: a 2-byte big-endian length (9) and that many preamble bytes
// (0F F0 0F F0 0F F0 0F F0 00), then 00 01, then fields, each a one-letter
// key: 'a' the design name, 'b' the part, 'c' the date, 'd' the time, each
// followed by a 2-byte big-endian length and that many bytes (a string,
// normally ending in a NUL); 'e' is followed by the 4-byte big-endian length
// of the data and ends the header. The data follows it.
//
// What the reader decides:
// - A file whose first 11 bytes are not exactly the length and the preamble
//   (a shorter file too) is a raw binary: every byte of it is data.
// - After them everything must be as the layout says: 00 01, keys 'a' to 'e'
//   each at most once, each field whole before the end of the file. A file
//   that breaks this is a broken BIT file. The error names an offset: that of
//   the piece the file ends in (the 00 01, or the key of a field that runs
//   past the end), that of the end of the file when it ends where a key
//   should come, or that of the byte that breaks the layout (a key other than
//   'a' to 'e', a key met a second time, other bytes than 00 01).
// - The fields 'a' to 'd' are optional and may come in any order.
// - A string is its bytes up to the first NUL (all of them when there is
//   none); each byte in it that is not printable ASCII (0x20 to 0x7E) reads
//   as '?', so that a report shows text only.
// - The data length field is only compared with the bytes after the header
//   (lengthMatches()); what a mismatch means is the caller's to say.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace tf {

/// The fields of a BIT header; a field the header leaves out is nullopt.
struct BitHeader {
  std::optional<std::string> design;  ///< 'a'
  std::optional<std::string> part;    ///< 'b'
  std::optional<std::string> date;    ///< 'c'
  std::optional<std::string> time;    ///< 'd'
  std::uint32_t dataLength = 0;       ///< 'e': the bytes of data the header announces
  std::uint64_t headerBytes = 0;      ///< the header's size, up to and including the data length field

  /// The string fields in the order of their keys, each with its name ("design", ...).
  std::array<std::pair<const char*, const std::optional<std::string>*>, 4> named() const {
    return {{{"design", &design}, {"part", &part}, {"date", &date}, {"time", &time}}};
  }
};

/// Why a BIT header could not be read, and where.
struct BitHeaderError {
  std::uint64_t offset = 0;  ///< from the start of the file
  bool cutShort = false;     ///< the file ends there (else a byte there breaks the layout)
  std::string problem;       ///< what is wrong there, e.g. "field 'b' of 23 bytes runs past ..."
};

/// What the first bytes of a file are.
struct BitHeaderRead {
  enum class Kind {
    Raw,     ///< no BIT header: a raw binary
    Header,  ///< a BIT header: `header` holds it
    Broken,  ///< a BIT header cut short or malformed: `error` says where
  };
  Kind kind = Kind::Raw;
  BitHeader header;
  BitHeaderError error;
  std::uint64_t dataBytes = 0;  ///< the bytes after the header (Raw: the whole file; Broken: 0)

  /// A header whose data length field gives the bytes after it.
  bool lengthMatches() const { return kind == Kind::Header && header.dataLength == dataBytes; }
};

/// The most bytes a BIT header takes: the preamble, 00 01, each string field
/// once at its longest, and the data length field.
inline constexpr std::size_t kBitHeaderMaxBytes = 2 + 9 + 2 + 4 * (1 + 2 + 0xFFFF) + 1 + 4;

/// Reads the header from `start`, the first min(fileSize, kBitHeaderMaxBytes)
/// bytes of a file of `fileSize` bytes (a header is never longer, so one
/// that runs past `start` is cut short by the end of the file).
BitHeaderRead readBitHeader(std::span<const std::uint8_t> start, std::uint64_t fileSize);

/// "offset N (0xN)", the way the reports name a place in a file.
std::string describeOffset(std::uint64_t offset);

/// "BIT header cut short at offset N (0xN): <problem>" or "... malformed at ...".
std::string describeBitHeaderError(const BitHeaderError& error);

}  // namespace tf
