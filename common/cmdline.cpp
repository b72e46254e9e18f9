#include "common/cmdline.h"

#include "common/channel.h"
#include "common/format.h"
#include "common/help.h"
#include "common/messages.h"
#include "common/run_context.h"
#include "common/text.h"

namespace tf {

ArgCursor::ArgCursor(int argc, const char* const* argv) : remaining(argc - 1), words_(argv, argv + argc) {}

ArgCursor::ArgCursor(std::vector<std::string> words)
    : remaining(static_cast<int>(words.size()) - 1), words_(std::move(words)) {}

const std::string* ArgCursor::nextArg() {
  --remaining;
  if (remaining <= 0) return nullptr;
  ++pos;
  return &words_[static_cast<std::size_t>(pos)];
}

const std::string* ArgCursor::peekNext() const {
  std::size_t next = static_cast<std::size_t>(pos) + 1;
  return next < words_.size() ? &words_[next] : nullptr;
}

namespace {

const std::string& takeFileName(ArgCursor& args, const char* what) {
  const std::string* path = args.nextArg();
  if (path == nullptr) {
    stopOnFileError(FileProblem::MissingName, what);
  }
  return *path;
}

[[noreturn]] void sameNameError(const char* text) { stopOnFileError(FileProblem::Other, text); }

// A file the command line names after -i, -o or -l.
struct NamedFile {
  char role;  ///< 'i', 'o' or 'l'
  std::string path;
};

// Every file the command line names, in order, found the way the options
// below take them: -i takes words up to the next word that starts with '-',
// -o and -l one word each.
std::vector<NamedFile> namedFiles(const ArgCursor& args) {
  std::vector<NamedFile> files;
  const std::vector<std::string>& words = args.words();
  for (std::size_t k = 1; k < words.size(); ++k) {
    std::string option = words[k];
    foldCase(option, option.size(), 0);
    if (option == "-o" || option == "-l") {
      if (k + 1 < words.size()) files.push_back({option[1], words[++k]});
    } else if (option == "-i") {
      while (k + 1 < words.size() && (words[k + 1].empty() || words[k + 1][0] != '-'))
        files.push_back({'i', words[++k]});
    }
  }
  return files;
}

// Opening the output or the log empties its file, and the options are
// taken in order: a file named twice is refused before any of them opens,
// so an input is never emptied by an output or a log named like it.
void refuseSharedFiles(const ArgCursor& args) {
  std::vector<NamedFile> files = namedFiles(args);
  for (std::size_t later = 0; later < files.size(); ++later) {
    for (std::size_t earlier = 0; earlier < later; ++earlier) {
      const NamedFile& a = files[earlier];
      const NamedFile& b = files[later];
      if (a.role == b.role || !sameFile(a.path, b.path)) continue;
      std::string roles{a.role, b.role};
      if (roles == "io") sameNameError("Output filename same as input");
      if (roles == "oi") sameNameError("Input filename same as output");
      if (roles == "il" || roles == "li") sameNameError("Log filename same as input");
      sameNameError("Log filename same as output");
    }
  }
}

void readInputs(ArgCursor& args) {
  RunContext& ctx = runContext();
  releaseChannelList(ctx.inputs);
  for (;;) {
    const std::string& path = takeFileName(args, "InputFile");
    std::fclose(openChannel(path, "r"));
    ctx.inputs.push_back(makeChannel(path));
    const std::string* next = args.peekNext();
    if (args.remaining <= 1 || next == nullptr || (!next->empty() && (*next)[0] == '-')) return;
  }
}

const char* outputMode() { return runContext().askBeforeOverwrite == 1 ? "c" : profile().writeModeNoAsk; }

void readLog(ArgCursor& args) {
  RunContext& ctx = runContext();
  ctx.log.reset();
  const std::string& path = takeFileName(args, "LogFile");
  std::FILE* stream = openChannel(path, outputMode());
  ChannelPtr log = makeChannel(path);
  log->attach(stream);
  ctx.log = std::move(log);
}

void readOutput(ArgCursor& args) {
  RunContext& ctx = runContext();
  ctx.output.reset();
  const std::string& path = takeFileName(args, "OutFile");
  std::fclose(openChannel(path, outputMode()));
  ctx.output = makeChannel(path);
}

void readXopt(ArgCursor& args) {
  RunContext& ctx = runContext();
  const std::string* value = args.nextArg();
  if (value == nullptr) {
    std::fputs(fillPattern(profile().xoptMissing, profile().name).c_str(), ctx.console);
    throw RunStop{1};
  }
  if (parseDecimal(*value) & 1) ctx.consoleOn = profile().consoleOnWhenXoptOdd;
}

[[noreturn]] void showUsage(ArgCursor& args) {
  RunContext& ctx = runContext();
  const ToolProfile& tool = profile();
  ctx.consoleOn = 1;
  printBanner();
  if (args.remaining == 0 || tool.usageStray == nullptr) msgPrint(tool.usageMissing, tool.plainLine, To::Both);
  else msgPrint(fillPattern(tool.usageStray, args.current()), tool.plainLine, To::Both);
  printUsageText();
  throw RunStop{tool.usageStatus};
}

}  // namespace

void parseCommandLine(ArgCursor& args) {
  RunContext& ctx = runContext();
  const ToolProfile& tool = profile();
  refuseSharedFiles(args);
  while (args.remaining > 0) {
    ++args.pos;
    std::string& word = args.current();
    if (word.empty() || word[0] != '-') break;
    std::string option = word.substr(1);
    foldCase(option, option.size(), 0);
    word = "-" + option;
    answerHelpOrVersion(option);
    if (option == "d" || (option == "w" && tool.wIsOverwriteOption)) {
      ctx.askBeforeOverwrite = 0;
    } else if (option == "i") {
      readInputs(args);
    } else if (option == "l") {
      readLog(args);
    } else if (option == "o") {
      readOutput(args);
    } else if (option == "xopt") {
      readXopt(args);
    } else if (tool.hooks.optionCallback == nullptr || tool.hooks.optionCallback(args) != 1) {
      std::fputs(strFormat("%s: unknown option [%s]\n", tool.name, option.c_str()).c_str(), ctx.console);
      throw RunStop{1};
    }
    --args.remaining;
  }
  if (!ctx.inputs.empty() && ctx.output && args.remaining <= 0) {
    if (tool.hooks.settingsCheck == nullptr || tool.hooks.settingsCheck() != 0) return;
    throw RunStop{1};
  }
  showUsage(args);
}

}  // namespace tf
