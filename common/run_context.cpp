/*
 * Keeps the single run context of the process and carries out the steps of a run on it: reset,
 * banner and time stamps, opening and closing the files, teardown. resetRunContext comes first,
 * since profile() dereferences a pointer that is null until then. The printing steps choose their
 * form by the profile's layout and go through msgPrint.
 */
#include "common/run_context.h"

#include <cstring>

#include "common/format.h"
#include "common/messages.h"

namespace tf {

RunContext& runContext() {
  static RunContext context;
  return context;
}

void resetRunContext(const ToolProfile& tool) {
  RunContext& ctx = runContext();
  ctx.log.reset();
  ctx.inputs.clear();
  ctx.output.reset();
  // Only the address is kept, so the profile must outlive the run.
  ctx.profile = &tool;
  ctx.startTime = 0;
  ctx.stopTime = 0;
  ctx.askBeforeOverwrite = 1;
  ctx.consoleOn = tool.consoleOnAtStart ? 1 : 0;
  ctx.helpShowing = false;
  ctx.logBroken = false;
}

void releaseChannels() {
  RunContext& ctx = runContext();
  ctx.log.reset();
  releaseChannelList(ctx.inputs);
  ctx.output.reset();
}

void teardown() {
  releaseChannels();
  const ToolProfile* tool = runContext().profile;
  if (tool != nullptr && tool->hooks.releaseSettings) tool->hooks.releaseSettings();
}

void printBanner() {
  const ToolProfile& tool = profile();
  msgPrint(strFormat("%s %s\n%s", tool.mark, tool.version, tool.title), tool.plainLine, To::Both);
}

std::time_t printTimeStamp(const char* label, To to) {
  std::time_t now = std::time(nullptr);
  const char* date = std::ctime(&now);
  if (profile().layout == LayoutStyle::Bits) {
    msgPrint(date, kBlankBefore, to);
  } else {
    std::string day(date);
    // ctime ends its text with a newline, which would split the labelled line; the Bits branch
    // above relies on it to end the line.
    if (!day.empty() && day.back() == '\n') day.pop_back();
    msgPrint(strFormat("%s: %s", label, day.c_str()), kCodeBlankAround, to);
  }
  return now;
}

void printElapsed(std::time_t start, std::time_t stop) {
  long seconds = static_cast<long>(std::difftime(stop, start));
  if (profile().layout == LayoutStyle::Bits) {
    msgPrint(strFormat("Elapsed clock time = %ld seconds", seconds), kBlankAround, To::Both);
  } else {
    // For example, 3725 seconds print as 01:02:05.
    msgPrint(strFormat("      Elapsed Time (%02ld:%02ld:%02ld)", seconds / 3600, (seconds % 3600) / 60, seconds % 60),
             kCodeLine, To::Both);
  }
}

void openRunFiles(Content output) {
  RunContext& ctx = runContext();
  if (ctx.output && !ctx.output->path.empty())
    ctx.output->attach(openChannel(ctx.output->path, output == Content::Bytes ? "wb" : "w"));
  if (ctx.log && !ctx.log->path.empty()) {
    // msgPrint may have opened the log on demand already, so it is closed before being opened
    // afresh.
    ctx.log->close();
    ctx.log->attach(openChannel(ctx.log->path, "w"));
  }
}

void finishRunFiles() {
  RunContext& ctx = runContext();
  // The output goes first, while the log is still open to take a report of its failure.
  if (ctx.output && ctx.output->isOpen()) closeOrStop(*ctx.output);
  if (ctx.log && ctx.log->isOpen()) closeOrStop(ctx.log);  // the report must not go to the failing log
}

}  // namespace tf
