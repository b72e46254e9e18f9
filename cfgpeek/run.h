// cfgpeek's run: command line, banner and stamps around the conversion.
#pragma once

namespace cfgpeek {

/// Runs cfgpeek on the process arguments; returns the exit status.
int runCfgpeek(int argc, const char* const* argv);

}  // namespace cfgpeek
