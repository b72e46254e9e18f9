// promwork's run, from the command line to the exit status, and the
// framework profile it runs with.
#pragma once

#include "common/run_context.h"

namespace promwork {

/// promwork's framework profile without its hooks; promworkProfile() adds them.
inline constexpr tf::ToolProfile kProfileWithoutHooks = {
    .name = "promwork",
    .mark = "promwork(tm)",
    .version = "Version 1.10 - (c) the promwork developers",
    .title = "Tolvan MCS/HEX Byte Data Utility",
    .layout = tf::LayoutStyle::Bits,
    .report = tf::ReportStyle::ConsoleStopLine,
    .plainLine = tf::kLine,
    .consoleOnAtStart = true,
    .consoleOnWhenXoptOdd = 0,
    .noteLevel = 0,  // promwork makes no notes: a report at 0 has no prefix
    .warningLevel = 100,
    .errorLevel = 101,
    .nullFormat = "Null [%s]",
    .overwritePrompt = "=> Overwrite [%s] or Exit (o/e) ? ",
    .writeModeNoAsk = "w",
    .wIsOverwriteOption = true,
    .xoptMissing = "%s: specify option(s)",
    .usageMissing = "==> missing input or output file",
    .usageStray = "==> unknown option [%s]",
    .usageStatus = 0,
    .hooks = {},
};

/// The framework profile of promwork.
const tf::ToolProfile& promworkProfile();

/// Runs promwork with the process arguments; returns the exit status.
int runPromwork(int argc, const char* const* argv);

}  // namespace promwork
