// The reference form of every kernel of this folder, in tf::scalar: one
// character, byte or value at a time, the plainest statement of what the
// kernel does. The other forms keep to it and hand it what they leave (the
// last bytes of a block, text with a character that is not a digit); the
// tests and fuzz targets hold the kernels against it.
//
// Each is declared with the type of the kernel it is the reference of, so
// that the two cannot part.
#pragma once

#include "common/kernels/bytes.h"
#include "common/kernels/decimal.h"
#include "common/kernels/hex_digits.h"

namespace tf::scalar {

// Hex digits.
decltype(tf::decodeHexPairs) decodeHexPairs;
decltype(tf::decodeHexPairsSum) decodeHexPairsSum;
decltype(tf::encodeHexPairs) encodeHexPairs;
decltype(tf::encodeHexPairsSum) encodeHexPairsSum;
decltype(tf::findNonHex) findNonHex;
decltype(tf::hexWord8) hexWord8;

// Bytes.
decltype(tf::byteSum) byteSum;
decltype(tf::popcountBytes) popcountBytes;
decltype(tf::countNewlines) countNewlines;
decltype(tf::showChars) showChars;
decltype(tf::reverseBitsOf) reverseBitsOf;
decltype(tf::rotateLeftOf) rotateLeftOf;
decltype(tf::drawLcgBytes) drawLcgBytes;

// Decimal digits.
decltype(tf::decimalRun16) decimalRun16;
decltype(tf::byteTokens64) byteTokens64;
decltype(tf::byteTokenRuns) byteTokenRuns;
decltype(tf::wordTokenBlocks) wordTokenBlocks;
decltype(tf::lowDigitCharsOf) lowDigitCharsOf;

}  // namespace tf::scalar
