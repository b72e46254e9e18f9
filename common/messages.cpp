/*
 * Composes each message for the console and the log, and turns reports into messages and, for
 * errors, the end of the run. msgPrint picks the targets, has composeBits or composeCodes build
 * one string for each, then writes them. Reports go through printReport, which follows the
 * profile's report style; for an error stopRun then prints the stop lines and throws RunStop.
 * Layout, style and level numbers come from the profile in the run context, so resetRunContext
 * must have run first.
 */
#include "common/messages.h"

#include <cstring>
#include <string>

#include "common/channel.h"
#include "common/format.h"
#include "common/run_context.h"

namespace tf {

namespace {

constexpr int kConsoleWidth = 79;

void eraseLine(std::string& out) {
  out += '\r';
  out.append(kConsoleWidth, ' ');
  out += '\r';
}

// Composes what the console and the log receive for one message.
void composeBits(std::string_view text, int layout, std::string* console, std::string* log) {
  if (console != nullptr) {
    // Bit 1 counts here as well as bit 2: layout 1 alone gives '\r', 79 spaces and '\r', which
    // blanks the console line.
    bool startedWithCr = (layout & 3) != 0;
    if (startedWithCr) *console += '\r';
    if (layout & 4) *console += '\n';
    std::size_t n = 0;
    if (!(layout & 1)) {
      console->append(text);
      n = text.size();
    }
    // The test on n keeps the unsigned subtraction from wrapping; text of 79 characters or more
    // gets no padding and is not cut.
    if (startedWithCr && n < kConsoleWidth) console->append(kConsoleWidth - n, ' ');
    if (layout & 9) *console += '\r';
    if (layout & 16) *console += '\n';
  }
  if (log != nullptr) {
    // The log gets neither '\r' nor padding. Layout 18 with "abc" gives the console '\r', "abc",
    // 76 spaces and a newline, but the log just "abc" and a newline.
    if (layout & 4) *log += '\n';
    if (!(layout & 1)) log->append(text);
    if (layout & 16) *log += '\n';
  }
}

// A code outside 11 to 16 matches no test and gives the text alone. Erasing concerns the console
// only: code 14 sends the log the text and a newline.
void composeCodes(std::string_view text, int code, std::string* console, std::string* log) {
  bool newlineBefore = code == 11 || code == 13;
  bool eraseBefore = code == 14 || code == 15;
  bool newlineAfter = code == 12 || code == 13 || code == 14;
  bool eraseAfter = code == 16;
  if (console != nullptr) {
    if (newlineBefore) *console += '\n';
    if (eraseBefore) eraseLine(*console);
    console->append(text);
    if (newlineAfter) *console += '\n';
    if (eraseAfter) eraseLine(*console);
  }
  if (log != nullptr) {
    if (newlineBefore) *log += '\n';
    log->append(text);
    if (newlineAfter) *log += '\n';
  }
}

// The log channel ready for writing, opening it on demand (once).
Channel* openLog() {
  RunContext& ctx = runContext();
  if (!ctx.log || ctx.logBroken) return nullptr;
  if (!ctx.log->isOpen()) {
    if (ctx.profile->layout == LayoutStyle::Codes) return nullptr;  // no opening on demand
    ctx.logBroken = true;  // a failed open reports without trying the log again
    ctx.log->open("w");
    // Reached only when open returns. If it throws, the flag stays set, so the stop lines that
    // follow leave the log alone until resetRunContext clears it.
    ctx.logBroken = false;
  }
  return ctx.log.get();
}

}  // namespace

void msgPrint(std::string_view text, int layout, To to) {
  RunContext& ctx = runContext();
  // To's values are bits, so Both (3) passes this test and the log's. Any consoleOn other than 1
  // silences the console.
  bool console = (static_cast<int>(to) & static_cast<int>(To::Console)) != 0 && ctx.consoleOn == 1;
  Channel* log = (static_cast<int>(to) & static_cast<int>(To::Log)) != 0 ? openLog() : nullptr;
  if (!console && log == nullptr) return;
  std::string consoleText, logText;
  if (ctx.profile->layout == LayoutStyle::Bits)
    composeBits(text, layout, console ? &consoleText : nullptr, log ? &logText : nullptr);
  else composeCodes(text, layout, console ? &consoleText : nullptr, log ? &logText : nullptr);
  if (console) std::fwrite(consoleText.data(), 1, consoleText.size(), ctx.console);
  if (log != nullptr) log->write(logText);
}

namespace {

// The report alone; the stop that follows an error comes from stopRun.
void reportConsoleStopLine(int level, std::string_view text, int withLocation, Channel* channel) {
  const ToolProfile& tool = profile();
  std::string report;
  // The prefix depends on the channel: without one, even an error is printed as bare text. A level
  // that is neither warning nor error gets no prefix either.
  if (channel != nullptr) {
    if (level == tool.warningLevel) report = "Warning: ";
    else if (level == tool.errorLevel) report = "Error  : ";
  }
  report.append(text);
  if (report.size() > kReportLimit) report.resize(kReportLimit);
  // kLine means text and newline only under LayoutStyle::Bits; under Codes the same 16 is
  // kCodeEraseAfter.
  msgPrint(report, kLine, To::Both);
  if (channel != nullptr && withLocation == 1) {
    msgPrint(strFormat("[%s: line %ld]:[%s]", channel->path.c_str(), static_cast<long>(channel->line()),
                       channel->text().c_str())
                 .substr(0, kReportLimit),
             kLine, To::Both);
  }
}

[[noreturn]] void stopConsoleStopLine() {
  RunContext& ctx = runContext();
  ctx.stopTime = std::time(nullptr);
  // The string from ctime already ends in a newline, so the one kLine adds leaves an empty line
  // after the stop line.
  msgPrint(strFormat("*** Program stopped at %s", std::ctime(&ctx.stopTime)), kLine, To::Both);
  throw RunStop{1};
}

void reportStdoutStamp(int level, std::string_view text, int withLocation, Channel* channel) {
  RunContext& ctx = runContext();
  const ToolProfile& tool = profile();
  // A level that is neither the note nor the warning number is labelled as an error.
  const char* prefix = level == tool.noteLevel ? "Note   : " : level == tool.warningLevel ? "Warning: " : "Error  : ";
  std::string report = "\n";
  report += prefix;
  report.append(text);
  if (withLocation == 1 && channel != nullptr)
    report += strFormat("\n[%s: line %ld]:[%s]", channel->path.c_str(), static_cast<long>(channel->line()),
                        channel->text().c_str());
  // The limit covers newline, prefix, text and location together, so a long text can push the
  // location out.
  if (report.size() > kReportLimit) report.resize(kReportLimit);
  // Written directly, not through msgPrint: consoleOn has no effect here, and a log that is not
  // open is skipped, not opened.
  if (ctx.log && ctx.log->isOpen()) ctx.log->write(report);
  std::fwrite(report.data(), 1, report.size(), ctx.reportOut);
  if (withLocation == 1 && channel == nullptr) msgPrint("No channel open", kCodeBlankBefore, To::Log);
}

[[noreturn]] void stopStdoutStamp() {
  RunContext& ctx = runContext();
  ctx.stopTime = printTimeStamp("Stop   ", To::Both);
  // A startTime of 0 means the run has no recorded start, so there is no elapsed time to print.
  if (ctx.startTime != 0) printElapsed(ctx.startTime, ctx.stopTime);
  else msgPrint(" ", kCodeBlankAround, To::Log);
  throw RunStop{1};
}

void printReport(int level, std::string_view text, int withLocation, Channel* channel) {
  if (profile().report == ReportStyle::ConsoleStopLine) reportConsoleStopLine(level, text, withLocation, channel);
  else reportStdoutStamp(level, text, withLocation, channel);
}

// The stop after an error report: the tool's stop lines, then RunStop.
[[noreturn]] void stopRun() {
  if (profile().report == ReportStyle::ConsoleStopLine) stopConsoleStopLine();
  stopStdoutStamp();
}

}  // namespace

void errPrint(int level, std::string_view text, int withLocation, Channel* channel) {
  printReport(level, text, withLocation, channel);
  // Note and warning reports return to the caller; only the tool's error number ends the run.
  if (level == profile().errorLevel) stopRun();
}

int levelNumber(Level level) {
  const ToolProfile& tool = profile();
  switch (level) {
    case Level::Note: return tool.noteLevel;
    case Level::Warning: return tool.warningLevel;
    case Level::Error: break;
  }
  return tool.errorLevel;
}

void reportWarning(std::string_view text, Channel* channel, int withLocation) {
  errPrint(levelNumber(Level::Warning), text, withLocation, channel);
}

void reportError(std::string_view text, Channel* channel, int withLocation) {
  printReport(levelNumber(Level::Error), text, withLocation, channel);
  // Stops without comparing levels, which is what lets this function be [[noreturn]].
  stopRun();
}

void checkNull(const void* pointer, const char* label, Channel* channel) {
  if (pointer != nullptr) return;
  reportError(fillPattern(profile().nullFormat, label != nullptr ? label : "*NoMsg*"), channel);
}

}  // namespace tf
