// What every promwork run prints around its work, and running promwork in
// a temporary directory.
#pragma once

#include <string>
#include <vector>

#include "e2e.h"

namespace promwork_run {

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

inline e2e::RunResult promwork(const e2e::TempDir& dir, const std::vector<std::string>& args,
                               const std::string& input = "") {
  return dir.run(e2e::promworkBin(), args, input);
}

}  // namespace promwork_run
