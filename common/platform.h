// The few calls that differ between the platforms the tools build on, each
// with a portable fallback. Everything else uses only standard C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tf {

/// Writes `n` bytes to `stream` without taking the stream's lock (the tools
/// are single-threaded); plain fwrite where no such call exists.
inline std::size_t writeUnlocked(const char* data, std::size_t n, std::FILE* stream) {
#if defined(_MSC_VER) || defined(_UCRT) || (defined(__MSVCRT_VERSION__) && __MSVCRT_VERSION__ >= 0x800)
  // The C runtimes from Visual C++ 2005 on; MinGW's default msvcrt.dll
  // lacks it and takes the fallback.
  return _fwrite_nolock(data, 1, n, stream);
#elif defined(__GLIBC__)
  return fwrite_unlocked(data, 1, n, stream);
#else
  return std::fwrite(data, 1, n, stream);
#endif
}

/// True when both names exist and denote the same file (device and inode,
/// or volume serial and file index on Windows). False when either cannot be
/// looked at.
bool sameFileIdentity(const std::string& a, const std::string& b);

/// The null device opened for writing (output written to it goes nowhere),
/// or nullptr when it cannot be opened.
std::FILE* openNullDevice();

/// Moves `stream` to `offset` bytes from its start, past 2 GiB too where
/// `long` has 32 bits (Windows). True on success.
bool seekFromStart(std::FILE* stream, std::uint64_t offset);

/// The size of the file open as `stream`, in bytes (its position is left at
/// the end), or 0 when it cannot be told.
std::uint64_t streamSize(std::FILE* stream);

}  // namespace tf
