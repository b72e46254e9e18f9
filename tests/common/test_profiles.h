// Tool profiles for exercising the framework on its own.
#pragma once

#include "common/run_context.h"

namespace testing_profiles {

inline const tf::ToolProfile& bitsTool() {
  static const tf::ToolProfile p = [] {
    tf::ToolProfile t{};
    t.name = "tool";
    t.mark = "tool(tm)";
    t.version = "Version 9";
    t.title = "Test Tool";
    t.layout = tf::LayoutStyle::Bits;
    t.report = tf::ReportStyle::ConsoleStopLine;
    t.plainLine = 16;
    t.consoleOnAtStart = true;
    t.consoleOnWhenXoptOdd = 0;
    t.warningLevel = 100;
    t.errorLevel = 101;
    t.nullFormat = "Null [%s]";
    t.overwritePrompt = "=> Overwrite [%s] or Exit (o/e) ? ";
    t.writeModeNoAsk = "w";
    t.wIsOverwriteOption = true;
    t.xoptMissing = "%s: specify option(s)";
    t.usageMissing = "==> missing input or output file";
    t.usageStray = "==> unknown option [%s]";
    t.usageStatus = 0;
    return t;
  }();
  return p;
}

inline const tf::ToolProfile& codesTool() {
  static const tf::ToolProfile p = [] {
    tf::ToolProfile t = bitsTool();
    t.layout = tf::LayoutStyle::Codes;
    t.report = tf::ReportStyle::StdoutStamp;
    t.plainLine = 12;
    t.consoleOnAtStart = false;
    t.warningLevel = 21;
    t.errorLevel = 22;
    t.nullFormat = "Null Ptr [%s]";
    return t;
  }();
  return p;
}

}  // namespace testing_profiles
