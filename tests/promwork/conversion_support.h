// Shared pieces of the conversion tests: running promwork on files in a
// temporary directory and reading MCS output back through objcopy.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e.h"
#include "promwork_run.h"

namespace conversion {

using promwork_run::kBanner;
using promwork_run::kElapsed;
using promwork_run::kStart;
using promwork_run::kStopped;
using promwork_run::promwork;

/// The console of a run with its dates masked.
inline std::string console(const e2e::RunResult& run) { return e2e::maskDates(run.err); }

/// The data bytes of an MCS file in the directory, as objcopy reads them.
inline std::string mcsData(const e2e::TempDir& dir, const std::string& name) {
  bool ok = false;
  std::string bytes = e2e::objcopyToBinary(dir / name, ok);
  EXPECT_TRUE(ok) << "objcopy rejected " << name << ":\n" << dir.read(name);
  return bytes;
}

inline std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

}  // namespace conversion
