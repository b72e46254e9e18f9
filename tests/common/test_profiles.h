// Tool profiles for exercising the framework on its own.
#pragma once

#include "common/messages.h"
#include "common/run_context.h"
#include "promwork/run.h"

namespace testing_profiles {

// promwork's profile (without its hooks) under another name.
inline const tf::ToolProfile& bitsTool() {
  static const tf::ToolProfile p = [] {
    tf::ToolProfile t = promwork::kProfileWithoutHooks;
    t.name = "tool";
    t.mark = "tool(tm)";
    t.version = "Version 9";
    t.title = "Test Tool";
    return t;
  }();
  return p;
}

inline const tf::ToolProfile& codesTool() {
  static const tf::ToolProfile p = [] {
    tf::ToolProfile t = bitsTool();
    t.layout = tf::LayoutStyle::Codes;
    t.report = tf::ReportStyle::StdoutStamp;
    t.plainLine = tf::kCodeLine;
    t.consoleOnAtStart = false;
    t.noteLevel = 20;
    t.warningLevel = 21;
    t.errorLevel = 22;
    t.nullFormat = "Null Ptr [%s]";
    return t;
  }();
  return p;
}

}  // namespace testing_profiles
