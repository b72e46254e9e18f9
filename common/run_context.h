// The process-wide run state of a tool, the per-tool profile that chooses
// how the shared framework behaves, and the pieces of the run skeleton.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

#include "common/channel.h"
#include "common/messages.h"

namespace tf {

class ArgCursor;

/// How msgPrint reads its layout value.
enum class LayoutStyle {
  Bits,   ///< a sum of bit values 1, 2, 4, 8, 16
  Codes,  ///< one code 11 to 16
};

/// How errPrint reports and stops.
enum class ReportStyle {
  ConsoleStopLine,  ///< console and log through msgPrint, ends with "*** Program stopped at"
  StdoutStamp,      ///< standard output and log, ends with a "Stop   " stamp
};

/// The tool's side of the framework.
struct ToolHooks {
  int (*optionCallback)(ArgCursor& args) = nullptr;
  void (*usageCallback)() = nullptr;
  int (*settingsCheck)() = nullptr;
  void (*resetSettings)() = nullptr;
  void (*releaseSettings)() = nullptr;
};

/// A tool's settings record, the one its option reader fills, and its
/// reset to the values every run starts with.
template <class Settings>
Settings& settingsRecord() {
  static Settings settings;
  return settings;
}
template <class Settings>
void resetSettingsRecord() {
  settingsRecord<Settings>() = Settings{};
}

/// Everything in which the tools' builds of the framework differ.
struct ToolProfile {
  const char* name;     ///< "promwork"
  const char* mark;     ///< "promwork(tm)"
  const char* version;  ///< version line with its notice
  const char* title;    ///< product title
  LayoutStyle layout;
  ReportStyle report;
  int plainLine;  ///< layout of a plain line (text, newline)
  bool consoleOnAtStart;
  int consoleOnWhenXoptOdd;  ///< value -xopt with an odd number gives consoleOn
  int noteLevel;             ///< report level numbers (see Level)
  int warningLevel;
  int errorLevel;
  const char* nullFormat;       ///< "Null [%s]"
  const char* overwritePrompt;  ///< question before an existing file is replaced
  const char* writeModeNoAsk;   ///< mode word of -o and -l after -d
  bool wIsOverwriteOption;      ///< -w acts as -d
  const char* xoptMissing;      ///< "%s: specify option(s)"
  const char* usageMissing;     ///< reason line of the usage screen
  const char* usageStray;       ///< reason line for a stray word ("%s"), or nullptr
  int usageStatus;              ///< exit status after the usage screen
  ToolHooks hooks;
};

/// Thrown to end the run with a status; the run skeleton catches it and
/// tears down. Deliberately not a std::exception.
struct RunStop {
  int status;
};

struct RunContext {
  const ToolProfile* profile = nullptr;
  std::time_t startTime = 0;
  std::time_t stopTime = 0;
  ChannelList inputs;
  ChannelPtr output;
  ChannelPtr log;
  int askBeforeOverwrite = 1;
  int consoleOn = 1;
  LineEnd lineEnd = LineEnd::Platform;  ///< of every text output (-crlf, -lf)
  bool helpShowing = false;             ///< --help prints the usage text: its pauses are left out
  bool logBroken = false;               ///< the log could not be opened: do not try again

  // Seams for in-process runs; the standard streams unless changed.
  std::FILE* console = stderr;
  std::FILE* reportOut = stdout;
  std::FILE* answers = stdin;
};

/// The one run context of the process.
RunContext& runContext();
inline const ToolProfile& profile() { return *runContext().profile; }

/// Sets every field to its start value for `tool`; the stream seams are kept.
void resetRunContext(const ToolProfile& tool);

/// Destroys the log, the inputs and the output channels, in that order.
void releaseChannels();

/// Releases the channels and the tool's settings.
void teardown();

void printBanner();
/// Writes a time stamp (label used by the labelled form) and returns its time.
std::time_t printTimeStamp(const char* label, To to);
void printElapsed(std::time_t start, std::time_t stop);

/// Opens the output for the run as `output` says (text, "w", or raw bytes,
/// "wb") and the log (afresh, "w", always text).
void openRunFiles(Content output = Content::Text);

/// Closes the output and log channels and stops the run with an error when
/// a write to either failed.
void finishRunFiles();

/// Runs `body` with the run context reset for `tool`; any RunStop ends in
/// the teardown. Returns the exit status.
template <typename Body>
int runGuarded(const ToolProfile& tool, Body&& body) {
  resetRunContext(tool);
  int status;
  try {
    if (tool.hooks.resetSettings) tool.hooks.resetSettings();
    status = body();
  } catch (const RunStop& stop) {
    status = stop.status;
  }
  try {
    teardown();
  } catch (const RunStop& stop) {
    status = stop.status;
  }
  std::fflush(runContext().console);
  std::fflush(runContext().reportOut);
  return status;
}

}  // namespace tf
