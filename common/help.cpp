#include "common/help.h"

#include <cstdio>

#include "common/format.h"
#include "common/messages.h"
#include "common/run_context.h"

namespace tf {

namespace {

// Points the console at standard output and turns off the pauses while the
// usage text is printed for --help; undone however the printing ends.
class HelpScope {
 public:
  HelpScope() : console_(runContext().console), consoleOn_(runContext().consoleOn) {
    runContext().console = runContext().reportOut;
    runContext().consoleOn = 1;
    runContext().helpShowing = true;
  }
  ~HelpScope() {
    std::fflush(runContext().reportOut);
    runContext().console = console_;
    runContext().consoleOn = consoleOn_;
    runContext().helpShowing = false;
  }
  HelpScope(const HelpScope&) = delete;
  HelpScope& operator=(const HelpScope&) = delete;

 private:
  std::FILE* console_;
  int consoleOn_;
};

}  // namespace

void printUsageText() {
  const ToolProfile& tool = profile();
  msgPrint(strFormat("Usage: %s [options] -i <input file> -o <output file>", tool.name), tool.plainLine, To::Both);
  if (tool.hooks.usageCallback) tool.hooks.usageCallback();
}

void answerHelpOrVersion(const std::string& option) {
  if (option == "-version") {
    const ToolProfile& tool = profile();
    std::fputs(strFormat("%s %s\n", tool.mark, tool.version).c_str(), runContext().reportOut);
    throw RunStop{0};
  }
  if (option == "-help") {
    HelpScope scope;
    printBanner();
    printUsageText();
    throw RunStop{0};
  }
}

}  // namespace tf
