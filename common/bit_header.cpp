/*
 * Parses the header of a BIT file from its first bytes. The preamble alone decides between raw
 * binary and BIT; once it matches, any flaw gives a Broken result with the offset and the problem,
 * never a fall back to raw. Fields are then walked by key until 'e', the data length, ends the
 * header.
 */
#include "common/bit_header.h"

#include <algorithm>

#include "common/format.h"

namespace tf {

namespace {

// The length of the preamble and the preamble: what makes a file a BIT file.
constexpr std::uint8_t kSignature[] = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00};
constexpr std::size_t kFieldsStart = sizeof kSignature + 2;  // after 00 01

// Adds the character only for printable ASCII: 0x66 gives "0x66 ('f')", 0x00 just "0x00".
std::string quotedKey(std::uint8_t key) {
  if (key >= 0x20 && key <= 0x7E) return strFormat("0x%02X ('%c')", key, key);
  return strFormat("0x%02X", key);
}

// The bytes of a string field as text: up to the first NUL, each byte that
// is not printable ASCII as '?'.
std::string fieldText(const std::uint8_t* bytes, std::size_t n) {
  // Without a NUL all n bytes are taken; a length of 0 gives an empty string.
  const std::uint8_t* end = std::find(bytes, bytes + n, 0);
  std::string text(bytes, end);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  return text;
}

BitHeaderRead rawBinary(std::uint64_t fileSize) {
  BitHeaderRead read;
  read.dataBytes = fileSize;
  return read;
}

BitHeaderRead broken(std::uint64_t offset, bool cutShort, std::string problem) {
  BitHeaderRead read;
  read.kind = BitHeaderRead::Kind::Broken;
  read.error = {offset, cutShort, std::move(problem)};
  return read;
}

}  // namespace

// `start` must hold the whole header or the whole file, since its size is taken as the end of the
// file in the error messages.
BitHeaderRead readBitHeader(std::span<const std::uint8_t> start, std::uint64_t fileSize) {
  const std::size_t size = start.size();
  // The size test comes first so that the comparison cannot read past a short or empty input,
  // which counts as raw binary.
  if (size < sizeof kSignature || !std::equal(kSignature, kSignature + sizeof kSignature, start.begin()))
    return rawBinary(fileSize);
  const std::uint8_t* bytes = start.data();
  const auto endsAt = [&] { return strFormat("the end of the file at %s", describeOffset(size).c_str()); };
  if (size < kFieldsStart) return broken(sizeof kSignature, true, "00 01 after the preamble runs past " + endsAt());
  if (bytes[sizeof kSignature] != 0x00 || bytes[sizeof kSignature + 1] != 0x01)
    return broken(sizeof kSignature, false,
                  strFormat("00 01 expected after the preamble, found %02X %02X", bytes[sizeof kSignature],
                            bytes[sizeof kSignature + 1]));

  BitHeaderRead read;
  read.kind = BitHeaderRead::Kind::Header;
  BitHeader& header = read.header;
  std::optional<std::string>* const strings[] = {&header.design, &header.part, &header.date, &header.time};
  // Fields 'a' to 'd' may come in any order or be absent. `at` never passes `size`, so the
  // subtractions below cannot wrap.
  for (std::size_t at = kFieldsStart;;) {
    if (at == size) return broken(at, true, "the file ends where a field key should come (no data length field)");
    const std::uint8_t key = bytes[at];
    if (key < 'a' || key > 'e') return broken(at, false, "unknown field key " + quotedKey(key));
    if (key == 'e') {
      if (size - at < 5) return broken(at, true, "field 'e' (the data length, 5 bytes) runs past " + endsAt());
      // High byte first: 00 01 02 03 gives 66051. The casts keep a top byte of 0x80 or more out of
      // the sign bit.
      header.dataLength = static_cast<std::uint32_t>(bytes[at + 1]) << 24 |
                          static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
                          static_cast<std::uint32_t>(bytes[at + 3]) << 8 | bytes[at + 4];
      header.headerBytes = at + 5;
      break;
    }
    std::optional<std::string>& field = *strings[key - 'a'];
    // An empty field is still set, so its repetition is caught too.
    if (field) return broken(at, false, strFormat("field '%c' comes a second time", key));
    if (size - at < 3) return broken(at, true, strFormat("the length of field '%c' runs past ", key) + endsAt());
    const std::size_t length = static_cast<std::size_t>(bytes[at + 1]) << 8 | bytes[at + 2];
    if (size - at - 3 < length)
      return broken(at, true,
                    strFormat("field '%c' of %llu bytes runs past ", key, 3 + static_cast<unsigned long long>(length)) +
                        endsAt());
    field = fieldText(bytes + at + 3, length);
    // Key, two length bytes and text: a field of length 5 at 13 puts the next key at 21.
    at += 3 + length;
  }
  // Counted from the file's size, not the declared length, which may differ without being an error
  // here.
  read.dataBytes = fileSize > header.headerBytes ? fileSize - header.headerBytes : 0;
  return read;
}

std::string describeOffset(std::uint64_t offset) {
  return strFormat("offset %llu (0x%llX)", static_cast<unsigned long long>(offset),
                   static_cast<unsigned long long>(offset));
}

std::string describeBitHeaderError(const BitHeaderError& error) {
  return strFormat("BIT header %s at %s: %s", error.cutShort ? "cut short" : "malformed",
                   describeOffset(error.offset).c_str(), error.problem.c_str());
}

}  // namespace tf
