// Shared pieces of the in-process fuzz targets: the check of a fast form
// against its reference, a channel over the fuzz input, quiet standard
// streams and runs whose reports are caught.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/channel.h"
#include "common/kernels/level.h"
#include "common/run_context.h"

namespace fuzzing {

/// Stops the run (a finding) when a fast form and its reference differ.
inline void check(bool same) {
  if (!same) std::abort();
}

/// Whether the kernels run their reference forms in this process (the
/// portable level): a comparison of such a kernel with its reference form
/// would then compare the form with itself.
inline bool referenceFormsRun() { return tf::kernelLevel() == tf::KernelLevel::Portable; }

/// The exit status of a replay that says it is skipped (CTest's
/// SKIP_RETURN_CODE of the replay tests).
inline constexpr int kSkipped = 77;

/// Ends a replay whose every comparison is of a kernel with its reference
/// form, at the portable level, saying so.
inline void skipWhereReferenceFormsRun(const char* what) {
  if (!referenceFormsRun()) return;
  std::printf("skipped: at the portable level %s run their reference forms\n", what);
  std::exit(kSkipped);
}

/// Points the console and report streams at /dev/null and the answers at
/// an empty stream, once per process.
inline void quietStreams() {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  static std::FILE* empty = std::fopen("/dev/null", "r");
  tf::RunContext& ctx = tf::runContext();
  ctx.console = sink;
  ctx.reportOut = sink;
  ctx.answers = empty;
}

/// What a run caught: its exit status and the text written to its console
/// and report streams.
struct CaughtRun {
  int status;
  std::string reports;
};

/// Runs `body` under the run skeleton of `tool` (a stop ends it with its
/// status) with the console and report streams going to a temporary file,
/// and puts the streams back after.
template <typename Body>
CaughtRun runCaught(const tf::ToolProfile& tool, Body&& body) {
  std::FILE* reports = std::tmpfile();
  tf::RunContext& ctx = tf::runContext();
  std::FILE* const console = ctx.console;
  std::FILE* const reportOut = ctx.reportOut;
  const int status = tf::runGuarded(tool, [&] {
    ctx.console = reports;
    ctx.reportOut = reports;
    return body();
  });
  ctx.console = console;
  ctx.reportOut = reportOut;
  CaughtRun run{status, {}};
  std::rewind(reports);
  for (int c; (c = std::fgetc(reports)) != EOF;) run.reports += static_cast<char>(c);
  std::fclose(reports);
  return run;
}

/// A channel named "fuzz.in" reading a copy of the bytes.
inline tf::ChannelPtr channelOver(const std::uint8_t* data, std::size_t size, std::string& keep) {
  keep.assign(reinterpret_cast<const char*>(data), size);
  tf::ChannelPtr channel = tf::makeChannel("fuzz.in");
  channel->attach(size == 0 ? std::fopen("/dev/null", "r") : fmemopen(keep.data(), keep.size(), "r"));
  return channel;
}

}  // namespace fuzzing
