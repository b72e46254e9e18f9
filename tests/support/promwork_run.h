// The helpers of the promwork tests: what every run prints around its work,
// running promwork in a temporary directory, and reading its files back.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "e2e.h"
#include "mcs_text.h"

namespace promwork_run {

using mcs_text::Bytes;

inline const std::string kBanner =
    "promwork(tm) Version 1.10 - (c) the promwork developers\nTolvan MCS/HEX Byte Data Utility\n";
/// The banner and the start stamp, dates masked.
inline const std::string kStart = kBanner + "\n<DATE>\n";
inline const std::string kElapsed = "\nElapsed clock time = N seconds\n";
inline const std::string kStopped = "*** Program stopped at <DATE>\n\n";

/// A console progress line: carriage return, the text padded to 79 columns.
inline std::string progress(const std::string& text) {
  return "\r" + text + std::string(text.size() < 79 ? 79 - text.size() : 0, ' ');
}

/// Runs promwork with `args` as given.
inline e2e::RunResult runPromwork(const e2e::TempDir& dir, const std::vector<std::string>& args,
                                  const std::string& input = "") {
  return dir.run(e2e::promworkBin(), args, input);
}

/// Runs promwork with -d and the log run.log added in front of `args`.
inline e2e::RunResult runPromworkLogged(const e2e::TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"-d", "-l", "run.log"};
  all.insert(all.end(), args.begin(), args.end());
  return dir.run(e2e::promworkBin(), all);
}

/// The console of a run with its dates masked.
inline std::string console(const e2e::RunResult& run) { return e2e::maskDates(run.err); }

/// The run's log without the banner and start stamp, and without the
/// elapsed-time line when the run got there.
inline std::string logBody(const e2e::TempDir& dir) {
  std::string log = e2e::maskDates(dir.read("run.log"));
  if (log.rfind(kStart, 0) != 0) return "<no start stamp>\n" + log;
  log.erase(0, kStart.size());
  if (log.size() >= kElapsed.size() && log.compare(log.size() - kElapsed.size(), kElapsed.size(), kElapsed) == 0)
    log.resize(log.size() - kElapsed.size());
  return log;
}

/// The data bytes of an MCS file in the directory, as objcopy reads them.
inline std::string mcsData(const e2e::TempDir& dir, const std::string& name) {
  bool ok = false;
  std::string bytes = e2e::objcopyToBinary(dir / name, ok);
  EXPECT_TRUE(ok) << "objcopy rejected " << name << ":\n" << dir.read(name);
  return bytes;
}

inline Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline Bytes slice(const Bytes& bytes, std::size_t from, std::size_t to) {
  return Bytes(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(to));
}

/// Bytes that are not a plain counting pattern, so that misplaced data shows.
inline Bytes pattern(std::size_t n, unsigned seed = 7) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>((i * seed + i / 251) % 256);
  return out;
}

}  // namespace promwork_run
