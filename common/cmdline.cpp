#include "common/cmdline.h"

#include "common/channel.h"
#include "common/format.h"
#include "common/help.h"
#include "common/messages.h"
#include "common/platform.h"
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

// A file the command line names after -o or -l.
struct NamedFile {
  char role;  ///< 'o' or 'l'
  std::string path;
};

// The files named so far, as far as two of them may collide. A later -i list
// replaces the inputs, a later -o or -l the output or the log; but -o and -l
// empty their file as soon as they are read, so every file they named stays
// one that no input may be.
class FileRoles {
 public:
  // Each returns the collision the file makes with those named before it
  // (nullptr when none) and takes it in.
  const char* input(const std::string& path) {
    inputs_.push_back(path);
    for (const NamedFile& file : emptied_)
      if (sameFile(file.path, path))
        return file.role == 'o' ? "Input filename same as output" : "Log filename same as input";
    return nullptr;
  }
  void newInputList() { inputs_.clear(); }
  /// An output (role 'o') or a log ('l').
  const char* written(char role, const std::string& path) {
    const char* collision = nullptr;
    if (isInput(path)) collision = role == 'o' ? "Output filename same as input" : "Log filename same as input";
    else if (isLatest(role == 'o' ? 'l' : 'o', path)) collision = "Log filename same as output";
    emptied_.push_back({role, path});
    return collision;
  }

 private:
  bool isInput(const std::string& path) const {
    for (const std::string& input : inputs_)
      if (sameFile(input, path)) return true;
    return false;
  }
  bool isLatest(char role, const std::string& path) const {
    for (auto file = emptied_.rbegin(); file != emptied_.rend(); ++file)
      if (file->role == role) return sameFile(file->path, path);
    return false;
  }

  std::vector<std::string> inputs_;
  std::vector<NamedFile> emptied_;
};

// The command line is read twice. The first reading opens no file for
// writing and prints nothing: it only looks for a file named for two roles.
// A collision it meets before any other problem is refused before anything
// is created or asked; otherwise the second reading does the work, and
// reports the first problem in reading order as the only reading did.
struct Probe {
  FileRoles files;
  const char* collision = nullptr;

  void check(const char* found) {
    if (found == nullptr) return;
    collision = found;
    throw RunStop{1};
  }
};

void readInputs(ArgCursor& args, Probe* probe) {
  RunContext& ctx = runContext();
  if (probe != nullptr) probe->files.newInputList();
  else releaseChannelList(ctx.inputs);
  for (;;) {
    const std::string& path = takeFileName(args, "InputFile");
    // Checked before it opens: an output named before it may not exist yet.
    if (probe != nullptr) probe->check(probe->files.input(path));
    std::fclose(openChannel(path, "r"));
    if (probe == nullptr) ctx.inputs.push_back(makeChannel(path));
    const std::string* next = args.peekNext();
    if (args.remaining <= 1 || next == nullptr || (!next->empty() && (*next)[0] == '-')) return;
  }
}

const char* outputMode() { return runContext().askBeforeOverwrite == 1 ? "c" : profile().writeModeNoAsk; }

// -l or -o: the file written in `role`, the log ('l'), kept open from here,
// or the output ('o'), opened here to settle overwriting and again when it
// is written. The first reading only checks the name; the second lets go of
// the channel that held the role before it takes the name.
void readWrittenFile(ArgCursor& args, Probe* probe, char role) {
  RunContext& ctx = runContext();
  const bool isLog = role == 'l';
  const char* what = isLog ? "LogFile" : "OutFile";
  if (probe != nullptr) {
    probe->check(probe->files.written(role, takeFileName(args, what)));
    return;
  }
  ChannelPtr& held = isLog ? ctx.log : ctx.output;
  held.reset();
  const std::string& path = takeFileName(args, what);
  ChannelPtr channel = makeChannel(path);
  if (isLog) channel->open(outputMode());
  else std::fclose(openChannel(path, outputMode()));
  held = std::move(channel);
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

// Reads the option words in order, up to the first word that is none.
void readOptions(ArgCursor& args, Probe* probe) {
  RunContext& ctx = runContext();
  const ToolProfile& tool = profile();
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
      readInputs(args, probe);
    } else if (option == "l") {
      readWrittenFile(args, probe, 'l');
    } else if (option == "o") {
      readWrittenFile(args, probe, 'o');
    } else if (option == "xopt") {
      readXopt(args);
    } else if (option == "crlf" || option == "lf") {
      // Settled by the first reading, for the whole run: a log named before
      // the word is opened with it too.
      if (probe != nullptr) ctx.lineEnd = option == "crlf" ? LineEnd::CrLf : LineEnd::Lf;
    } else if (tool.hooks.optionCallback == nullptr || tool.hooks.optionCallback(args) != 1) {
      std::fputs(strFormat("%s: unknown option [%s]\n", tool.name, option.c_str()).c_str(), ctx.console);
      throw RunStop{1};
    }
    --args.remaining;
  }
}

// Sends the console and the report stream to the null device while the
// first reading runs, and then puts back what it may change: the run
// context's switches and the tool's settings. The line end it read stays.
class ProbeScope {
 public:
  ProbeScope()
      : ctx_(runContext()),
        nowhere_(openNullDevice()),
        askBeforeOverwrite_(ctx_.askBeforeOverwrite),
        consoleOn_(ctx_.consoleOn),
        stopTime_(ctx_.stopTime),
        console_(ctx_.console),
        reportOut_(ctx_.reportOut) {
    if (nowhere_ == nullptr) stopOnFileError(FileProblem::CannotOpen, "null device");
    ctx_.console = ctx_.reportOut = nowhere_;
  }
  ~ProbeScope() {
    std::fclose(nowhere_);
    ctx_.askBeforeOverwrite = askBeforeOverwrite_;
    ctx_.consoleOn = consoleOn_;
    ctx_.stopTime = stopTime_;
    ctx_.console = console_;
    ctx_.reportOut = reportOut_;
    if (ctx_.profile->hooks.resetSettings) ctx_.profile->hooks.resetSettings();
  }
  ProbeScope(const ProbeScope&) = delete;
  ProbeScope& operator=(const ProbeScope&) = delete;

 private:
  RunContext& ctx_;
  std::FILE* nowhere_;
  int askBeforeOverwrite_;
  int consoleOn_;
  std::time_t stopTime_;
  std::FILE* console_;
  std::FILE* reportOut_;
};

// The first reading (see Probe), of a copy of the words. Returns the
// collision met first, or nullptr.
const char* firstCollision(const ArgCursor& args) {
  ArgCursor words = args;
  Probe probe;
  ProbeScope scope;
  try {
    readOptions(words, &probe);
  } catch (const RunStop&) {
    // the second reading meets the same stop, unless a collision came first
  }
  return probe.collision;
}

}  // namespace

void parseCommandLine(ArgCursor& args) {
  RunContext& ctx = runContext();
  const ToolProfile& tool = profile();
  if (const char* collision = firstCollision(args)) sameNameError(collision);
  readOptions(args, nullptr);
  if (!ctx.inputs.empty() && ctx.output && args.remaining <= 0) {
    if (tool.hooks.settingsCheck == nullptr || tool.hooks.settingsCheck() != 0) return;
    throw RunStop{1};
  }
  showUsage(args);
}

}  // namespace tf
