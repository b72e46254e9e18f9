// The BIT header reader on arbitrary first bytes, against a plain model of
// the layout written here: the same kind, header size, data length, error
// offset; the strings printable; a prefix of a header is always cut short.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/bit_header.h"
#include "fuzz_support.h"

using fuzzing::check;
using Kind = tf::BitHeaderRead::Kind;

namespace {

struct Model {
  Kind kind = Kind::Raw;
  std::uint64_t offset = 0;  // of the error, or the header's size
  bool cutShort = false;
  std::uint32_t dataLength = 0;
};

Model model(const std::uint8_t* b, std::size_t n) {
  static const std::uint8_t signature[] = {0, 9, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0};
  if (n < 11 || std::memcmp(b, signature, 11) != 0) return {};
  if (n < 13) return {Kind::Broken, 11, true, 0};
  if (b[11] != 0 || b[12] != 1) return {Kind::Broken, 11, false, 0};
  bool seen[4] = {};
  std::size_t at = 13;
  for (;;) {
    if (at >= n) return {Kind::Broken, at, true, 0};
    const int key = b[at];
    if (key == 'e') {
      if (at + 5 > n) return {Kind::Broken, at, true, 0};
      std::uint32_t length = 0;
      for (int k = 1; k <= 4; ++k) length = length << 8 | b[at + static_cast<std::size_t>(k)];
      return {Kind::Header, at + 5, false, length};
    }
    if (key < 'a' || key > 'd' || seen[key - 'a']) return {Kind::Broken, at, false, 0};
    seen[key - 'a'] = true;
    if (at + 3 > n || at + 3 + (b[at + 1] * 256u + b[at + 2]) > n) return {Kind::Broken, at, true, 0};
    at += 3 + b[at + 1] * 256u + b[at + 2];
  }
}

bool printable(const std::optional<std::string>& text) {
  return !text || std::all_of(text->begin(), text->end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

tf::BitHeaderRead read(const std::uint8_t* data, std::size_t n, std::uint64_t fileSize) {
  const std::vector<std::uint8_t> bytes(data, data + n);  // exact size: a read past it is caught
  return tf::readBitHeader(bytes, fileSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte, when there is one, adds to the file's size beyond the bytes given.
  const std::uint64_t more = size > 0 ? data[0] : 0;
  const tf::BitHeaderRead got = read(data, size, size + more);
  const Model want = model(data, size);
  check(got.kind == want.kind);
  if (got.kind == Kind::Raw) {
    check(got.dataBytes == size + more);
  } else if (got.kind == Kind::Broken) {
    check(got.error.offset == want.offset && got.error.cutShort == want.cutShort && !got.error.problem.empty());
    check(got.dataBytes == 0);
  } else {
    const tf::BitHeader& h = got.header;
    check(h.headerBytes == want.offset && h.dataLength == want.dataLength);
    check(got.dataBytes == size + more - h.headerBytes);
    check(printable(h.design) && printable(h.part) && printable(h.date) && printable(h.time));
    // The header alone reads the same; any shorter part of it is cut short.
    const tf::BitHeaderRead alone = read(data, h.headerBytes, h.headerBytes);
    check(alone.kind == Kind::Header && alone.header.design == h.design && alone.header.time == h.time &&
          alone.dataBytes == 0);
    for (std::size_t cut : {std::size_t{11}, std::size_t{12}, std::size_t{13}, h.headerBytes / 2, h.headerBytes - 1}) {
      if (cut < 11 || cut >= h.headerBytes) continue;
      const tf::BitHeaderRead part = read(data, cut, cut);
      check(part.kind == Kind::Broken && part.error.cutShort && part.error.offset <= cut);
    }
  }
  return 0;
}
