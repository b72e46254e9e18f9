// promwork's run, from the command line to the exit status.
#pragma once

namespace promwork {

/// Runs promwork with the process arguments; returns the exit status.
int runPromwork(int argc, const char* const* argv);

}  // namespace promwork
