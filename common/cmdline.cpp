#include "common/cmdline.h"

#include <cctype>
#include <limits>

#include "common/channel.h"
#include "common/format.h"
#include "common/help.h"
#include "common/messages.h"
#include "common/run_context.h"

namespace tf {

ArgCursor::ArgCursor(int argc, const char* const* argv)
    : remaining(argc - 1), words_(argv, argv + argc) {}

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

void foldCase(std::string& word, std::size_t length, int toUpper) {
  for (std::size_t i = 0; i < length && i < word.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(word[i]);
    word[i] = static_cast<char>(toUpper ? std::toupper(c) : std::tolower(c));
  }
}

int compareNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return static_cast<int>(a.size()) - static_cast<int>(b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    int ca = std::tolower(static_cast<unsigned char>(a[i]));
    int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
  }
  return 0;
}

std::int32_t parseDecimal(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  constexpr std::int64_t kCap = std::int64_t{1} << 32;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kCap) value = kCap;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

namespace {

const std::string& takeFileName(ArgCursor& args, const char* what) {
  const std::string* path = args.nextArg();
  if (path == nullptr) {
    fileError(0, 1, what);
    throw RunStop{1};
  }
  return *path;
}

[[noreturn]] void sameNameError(const char* text) {
  fileError(2, 1, text);
  throw RunStop{1};
}

void readInputs(ArgCursor& args) {
  RunContext& ctx = runContext();
  releaseChannelList(ctx.inputs);
  for (;;) {
    const std::string& path = takeFileName(args, "InputFile");
    if (ctx.output && sameFile(ctx.output->path, path)) sameNameError("Input filename same as output");
    std::fclose(openChannel(path, "r"));
    ctx.inputs.push_back(makeChannel(path));
    const std::string* next = args.peekNext();
    if (args.remaining <= 1 || next == nullptr || (!next->empty() && (*next)[0] == '-')) return;
  }
}

const char* outputMode() {
  return runContext().askBeforeOverwrite == 1 ? "c" : profile().writeModeNoAsk;
}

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
  for (const ChannelPtr& input : ctx.inputs)
    if (sameFile(input->path, path)) sameNameError("Output filename same as input");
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
  if (args.remaining == 0 || tool.usageStray == nullptr)
    msgPrint(tool.usageMissing, tool.plainLine, 1, 1);
  else
    msgPrint(fillPattern(tool.usageStray, args.current()), tool.plainLine, 1, 1);
  printUsageText();
  throw RunStop{tool.usageStatus};
}

}  // namespace

void parseCommandLine(ArgCursor& args) {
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
      readInputs(args);
    } else if (option == "l") {
      readLog(args);
    } else if (option == "o") {
      readOutput(args);
    } else if (option == "xopt") {
      readXopt(args);
    } else if (tool.hooks.optionCallback == nullptr || tool.hooks.optionCallback(args) != 1) {
      std::fputs(strFormat("%s: unknown option [%s]\n", tool.name, option.c_str()).c_str(),
                 ctx.console);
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
