// The command-line front end shared by the tools.
#pragma once

#include <string>
#include <vector>

#include "common/run_context.h"

namespace tf {

/// The command-line words and the two cursors the front end shares with the
/// tool's option callback.
class ArgCursor {
 public:
  ArgCursor(int argc, const char* const* argv);
  explicit ArgCursor(std::vector<std::string> words);

  int remaining;  ///< words not yet consumed, the current one included
  int pos = 0;    ///< index of the current word (0 is the program name)

  std::string& current() { return words_[static_cast<std::size_t>(pos)]; }
  /// Takes the next word: lowers `remaining`; nullptr when none is left.
  const std::string* nextArg();
  /// The word after the current one, or nullptr.
  const std::string* peekNext() const;

 private:
  std::vector<std::string> words_;
};

/// Reads the whole command line into the run context. Returns when it is
/// complete and accepted; otherwise stops the run (RunStop) after the usage
/// screen or the error report.
void parseCommandLine(ArgCursor& args);

/// The run both tools share: the command line, then `work(ctx)` (the
/// banner, the start time, the tool's work and the stop time; it returns the
/// exit status the run ends with), then the elapsed time and the closing of
/// the run files. Returns that status, or a RunStop's.
template <typename Work>
int runTool(const ToolProfile& tool, int argc, const char* const* argv, Work&& work) {
  return runGuarded(tool, [&] {
    RunContext& ctx = runContext();
    ArgCursor args(argc, argv);
    parseCommandLine(args);
    const int status = work(ctx);
    printElapsed(ctx.startTime, ctx.stopTime);
    finishRunFiles();
    return status;
  });
}

}  // namespace tf
