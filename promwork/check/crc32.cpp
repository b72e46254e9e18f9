#include "promwork/check/crc32.h"

#include <array>

namespace promwork {

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

// Eight tables: table[k][b] is the register change of byte b followed by
// k zero bytes, so that eight bytes go in one step.
struct CrcTables {
  std::uint32_t table[8][256];
  constexpr CrcTables() : table{} {
    for (std::uint32_t b = 0; b < 256; ++b) {
      std::uint32_t c = b;
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? (c >> 1) ^ kPolynomial : c >> 1;
      table[0][b] = c;
    }
    for (std::uint32_t b = 0; b < 256; ++b)
      for (int k = 1; k < 8; ++k) table[k][b] = (table[k - 1][b] >> 8) ^ table[0][table[k - 1][b] & 0xFFu];
  }
};

constexpr CrcTables kTables;

// The register (the CRC inverted) after one more byte is an affine function
// of the register before: r' = M r ^ c. Such maps compose, so n bytes 0xFF
// are the map of one byte raised to the n-th power by squaring.
struct AffineMap {
  std::array<std::uint32_t, 32> column{};  ///< M's image of bit k
  std::uint32_t constant = 0;

  std::uint32_t apply(std::uint32_t r) const {
    std::uint32_t out = constant;
    for (int k = 0; r != 0; ++k, r >>= 1)
      if ((r & 1u) != 0) out ^= column[static_cast<std::size_t>(k)];
    return out;
  }
  // This map after `first`.
  AffineMap after(const AffineMap& first) const {
    AffineMap out;
    for (std::size_t k = 0; k < 32; ++k) out.column[k] = apply(first.column[k]) ^ constant;
    out.constant = apply(first.constant);
    return out;
  }
};

// powers[k] is the map of 2^k bytes 0xFF.
struct FillPowers {
  AffineMap powers[64];
  FillPowers() {
    AffineMap& one = powers[0];
    for (std::size_t k = 0; k < 32; ++k) {
      const std::uint32_t r = std::uint32_t{1} << k;
      one.column[k] = kTables.table[0][r & 0xFFu] ^ (r >> 8);
    }
    one.constant = kTables.table[0][0xFF];
    for (std::size_t k = 1; k < 64; ++k) powers[k] = powers[k - 1].after(powers[k - 1]);
  }
};

const FillPowers& fillPowers() {
  static const FillPowers powers;
  return powers;
}

}  // namespace

std::uint32_t crc32Update(std::uint32_t crc, const std::uint8_t* bytes, std::size_t n) {
  const auto& t = kTables.table;
  std::uint32_t r = ~crc;
  for (; n >= 8; n -= 8, bytes += 8) {
    const std::uint32_t low =
        r ^ (static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
             static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
    r = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^ t[4][low >> 24] ^ t[3][bytes[4]] ^
        t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]];
  }
  for (; n > 0; --n, ++bytes) r = t[0][(r ^ *bytes) & 0xFFu] ^ (r >> 8);
  return ~r;
}

std::uint32_t crc32FillFF(std::uint32_t crc, std::uint64_t n) {
  if (n < 64) {
    static const std::uint8_t kErased[64] = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return crc32Update(crc, kErased, static_cast<std::size_t>(n));
  }
  const FillPowers& fill = fillPowers();
  std::uint32_t r = ~crc;
  for (std::size_t k = 0; n != 0; ++k, n >>= 1)
    if ((n & 1u) != 0) r = fill.powers[k].apply(r);
  return ~r;
}

void ByteSums::add(const std::uint8_t* bytes, std::size_t n) {
  // 32-bit partial sums, which the compiler vectorises, over blocks short
  // enough not to overflow.
  while (n > 0) {
    const std::size_t block = n < (std::size_t{1} << 20) ? n : std::size_t{1} << 20;
    std::uint32_t part = 0;
    for (std::size_t i = 0; i < block; ++i) part += bytes[i];
    sum += part;
    crc = crc32Update(crc, bytes, block);
    size += block;
    bytes += block;
    n -= block;
  }
}

void ByteSums::fillFF(std::uint64_t n) {
  sum += 0xFFu * n;
  crc = crc32FillFF(crc, n);
  size += n;
}

}  // namespace promwork
