// Shared pieces of the bit count, combining and PROM image tests.
#pragma once

#include <string>
#include <vector>

#include "e2e.h"
#include "promwork_run.h"
#include "mcs_text.h"

namespace assemble_test {

using promwork_run::kBanner;
using promwork_run::kElapsed;
using promwork_run::kStart;
using promwork_run::kStopped;

using mcs_text::Bytes;

/// Runs promwork with -d and the log run.log added in front of `args`.
inline e2e::RunResult promwork(const e2e::TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"-d", "-l", "run.log"};
  all.insert(all.end(), args.begin(), args.end());
  return dir.run(e2e::promworkBin(), all);
}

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

using mcs_text::asString;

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

}  // namespace assemble_test
