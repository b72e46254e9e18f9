/*
 * Supplies what the shared framework needs to run this tool: a profile of fixed texts and levels,
 * with the functions here as its hooks. The option hook only sets flags in the one settings
 * record; which output form wins is decided later, by the run and the conversion.
 */
#include "cfgpeek/options.h"

#include <string>

#include "cfgpeek/settings.h"
#include "common/messages.h"
#include "common/text.h"

namespace cfgpeek {

PeekSettings& peekSettings() { return tf::settingsRecord<PeekSettings>(); }

void resetPeekSettings() { tf::resetSettingsRecord<PeekSettings>(); }

int optionCallback(tf::ArgCursor& args) {
  PeekSettings& settings = peekSettings();
  // Drops the leading option character. The word must hold at least that one, as substr(1) throws
  // on an empty string.
  std::string word = args.current().substr(1);
  if (tf::compareNoCase(word, "hex") == 0) {
    settings.hexOutput = 1;
  } else if (tf::compareNoCase(word, "coe") == 0) {
    settings.coeOutput = 1;
  } else if (tf::compareNoCase(word, "info") == 0) {
    settings.info = 1;
  } else if (tf::compareNoCase(word, "json") == 0) {
    // Sets both flags, so -json works without -info and in either order with it.
    settings.json = settings.info = 1;
  } else {
    return 0;
  }
  return 1;
}

void usageCallback() {
  tf::msgPrint("Options:", tf::kCodeLine, tf::To::Both);
  tf::msgPrint("  -hex = convert binary/BIT to HEX format", tf::kCodeLine, tf::To::Both);
  tf::msgPrint("  -coe = convert binary/BIT to Tolvan COE 16-bit wide format", tf::kCodeLine, tf::To::Both);
  tf::msgPrint("  -info = report on binary/BIT: header, sync word, width pattern, bit order", tf::kCodeLine,
               tf::To::Both);
  tf::msgPrint("  -json = write the -info report as JSON (implies -info)", tf::kCodeLine, tf::To::Both);
  // The line-end options are only listed here; optionCallback does not know them and returns 0.
  tf::msgPrint("  -crlf = end the lines of the output and the log with CR LF", tf::kCodeLine, tf::To::Both);
  tf::msgPrint("  -lf = end them with LF only (default: as the system's text files)", tf::kCodeLine, tf::To::Both);
}

int settingsCheck() { return 1; }

const tf::ToolProfile& cfgpeekProfile() {
  // Built once, on the first call, and kept until the process ends, so the returned reference
  // stays valid. One function serves as both reset and release hook.
  static const tf::ToolProfile profile = {
      .name = "cfgpeek",
      .mark = "cfgpeek(tm)",
      .version = "Version 1.01 - (c) the cfgpeek developers",
      .title = "Tolvan Bitstream Read Utility",
      .layout = tf::LayoutStyle::Codes,
      .report = tf::ReportStyle::StdoutStamp,
      .plainLine = tf::kCodeLine,
      .consoleOnAtStart = false,
      .consoleOnWhenXoptOdd = 1,
      .noteLevel = 20,
      .warningLevel = 21,
      .errorLevel = 22,
      .nullFormat = "Null Ptr [%s]",
      .overwritePrompt = "[%s] exists; Overwrite or Exit (o/e)? ",
      .writeModeNoAsk = "a",
      .wIsOverwriteOption = false,
      .xoptMissing = "%s: specify option key",
      .usageMissing = "=> Missing input and/or output file",
      .usageStray = nullptr,
      .usageStatus = 1,
      .hooks =
          {
              .optionCallback = optionCallback,
              .usageCallback = usageCallback,
              .settingsCheck = settingsCheck,
              .resetSettings = resetPeekSettings,
              .releaseSettings = resetPeekSettings,
          },
  };
  return profile;
}

}  // namespace cfgpeek
