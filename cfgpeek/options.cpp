#include "cfgpeek/options.h"

#include <string>

#include "cfgpeek/settings.h"
#include "common/messages.h"
#include "common/text.h"

namespace cfgpeek {

PeekSettings& peekSettings() {
  static PeekSettings settings;
  return settings;
}

void resetPeekSettings() { peekSettings() = PeekSettings{}; }

int optionCallback(tf::ArgCursor& args) {
  PeekSettings& settings = peekSettings();
  std::string word = args.current().substr(1);
  if (tf::compareNoCase(word, "hex") == 0) {
    settings.hexOutput = 1;
  } else if (tf::compareNoCase(word, "coe") == 0) {
    settings.coeOutput = 1;
  } else {
    return 0;
  }
  return 1;
}

void usageCallback() {
  tf::msgPrint("Options:", 12, 1, 1);
  tf::msgPrint("  -hex = convert binary/BIT to HEX format", 12, 1, 1);
  tf::msgPrint("  -coe = convert binary/BIT to Tolvan COE 16-bit wide format", 12, 1, 1);
}

int settingsCheck() { return 1; }

const tf::ToolProfile& cfgpeekProfile() {
  static const tf::ToolProfile profile = [] {
    tf::ToolProfile p{};
    p.name = "cfgpeek";
    p.mark = "cfgpeek(tm)";
    p.version = "Version 1.01 - (c) the cfgpeek developers";
    p.title = "Tolvan Bitstream Read Utility";
    p.layout = tf::LayoutStyle::Codes;
    p.report = tf::ReportStyle::StdoutStamp;
    p.plainLine = 12;
    p.consoleOnAtStart = false;
    p.consoleOnWhenXoptOdd = 1;
    p.warningLevel = 21;
    p.errorLevel = 22;
    p.nullFormat = "Null Ptr [%s]";
    p.overwritePrompt = "[%s] exists; Overwrite or Exit (o/e)? ";
    p.writeModeNoAsk = "a";
    p.wIsOverwriteOption = false;
    p.xoptMissing = "%s: specify option key";
    p.usageMissing = "=> Missing input and/or output file";
    p.usageStray = nullptr;
    p.usageStatus = 1;
    p.hooks.optionCallback = optionCallback;
    p.hooks.usageCallback = usageCallback;
    p.hooks.settingsCheck = settingsCheck;
    p.hooks.resetSettings = resetPeekSettings;
    p.hooks.releaseSettings = resetPeekSettings;
    return p;
  }();
  return profile;
}

}  // namespace cfgpeek
