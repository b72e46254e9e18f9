/*
 * Starts the tools under test as child processes inside a throwaway directory and hands back their
 * exit status, output and console text as strings. Standard input and both output streams go
 * through files in that directory, so the parent can simply wait for the child and read them
 * afterwards. The tool paths and launcher words are looked up on each call, the environment coming
 * before the compiled-in defaults. The remaining helpers mask text that changes from run to run
 * and have objcopy or srec_cat read an MCS file independently.
 */
#include "e2e.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

TempDir::TempDir() {
  // mkdtemp overwrites the X's in place, so the pattern must be a writable string, and afterwards
  // it holds the real directory name.
  std::string pattern = (fs::temp_directory_path() / "promtools-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const { writeFile(path_ / name, content); }

namespace {

std::string platformText(std::string text) {
  if (!textLinesEndInCrLf()) return text;
  std::string lf;
  lf.reserve(text.size());
  // Drops a CR only when an LF follows at once: "a\r\nb\rc" becomes "a\nb\rc", so the lone CRs of
  // console progress lines survive.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
  return lf;
}

// The test reports of the Windows run tell the tests that started a tool
// from the others by this property (tests/windows/gtest_report.py).
void markToolRun() { ::testing::Test::RecordProperty("starts_tools", 1); }

std::string fromEnvironment(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // A variable set to the empty string counts as unset. To switch off a compiled-in launcher, set
  // it to a single blank, which launcher() splits into no words.
  return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

}  // namespace

std::string TempDir::read(const std::string& name) const { return platformText(readFile(path_ / name)); }

std::string TempDir::readBytes(const std::string& name) const { return readFile(path_ / name); }

bool TempDir::exists(const std::string& name) const { return fs::exists(path_ / name); }

RunResult TempDir::run(const std::string& binary, const std::vector<std::string>& args,
                       const std::string& input) const {
  fs::path in = path_ / ".stdin", out = path_ / ".stdout", err = path_ / ".stderr";
  writeFile(in, input);
  // Only an exact match with one of the two tool paths gets the launcher and the test property;
  // any other program starts directly.
  bool tool = binary == promworkBin() || binary == cfgpeekBin();
  if (tool) markToolRun();
  std::vector<std::string> words = tool ? launcher() : std::vector<std::string>{};
  words.push_back(binary);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not change from here until the exec.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The child leaves only by exec or _exit, which skips the exit handlers and stream flushing
    // inherited from the test process. Status 127 stands for any failed setup step as well as a
    // failed exec.
    if (::chdir(path_.c_str()) != 0) ::_exit(127);
    int fin = ::open(in.c_str(), O_RDONLY);
    int fout = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int ferr = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fin < 0 || fout < 0 || ferr < 0) ::_exit(127);
    ::dup2(fin, 0);
    ::dup2(fout, 1);
    ::dup2(ferr, 2);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  RunResult result;
  // Death by a signal is reported the way shells do: SIGABRT (6) gives 134.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = platformText(readFile(out));
  result.err = platformText(readFile(err));
  fs::remove(in);
  fs::remove(out);
  fs::remove(err);
  return result;
}

std::string maskDates(const std::string& text) {
  // The day may be padded with a blank, as ctime writes "Dec  6". The patterns are static, so they
  // are compiled once.
  static const std::regex date(
      R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 0-9]\d \d\d:\d\d:\d\d \d{4})");
  static const std::regex elapsed(R"(Elapsed clock time = \d+ seconds)");
  static const std::regex clock(R"(Elapsed Time \(\d\d+:\d\d:\d\d\))");
  std::string masked = std::regex_replace(text, date, "<DATE>");
  masked = std::regex_replace(masked, elapsed, "Elapsed clock time = N seconds");
  return std::regex_replace(masked, clock, "Elapsed Time (HH:MM:SS)");
}

std::string promworkBin() { return fromEnvironment("PROMTOOLS_PROMWORK_BIN", PROMWORK_BIN); }
std::string cfgpeekBin() { return fromEnvironment("PROMTOOLS_CFGPEEK_BIN", CFGPEEK_BIN); }

std::vector<std::string> launcher() {
  std::vector<std::string> words;
  std::istringstream line(fromEnvironment("PROMTOOLS_LAUNCHER", TOOL_LAUNCHER));
  for (std::string word; line >> word;) words.push_back(word);
  return words;
}

bool textLinesEndInCrLf() {
  const std::string bin = promworkBin();
  // Judged by the ending of the path alone, and case matters.
  return bin.size() > 4 && bin.compare(bin.size() - 4, 4, ".exe") == 0;
}

void installTool(const fs::path& at, const std::string& binary) {
  // The tool will be started later under another name, which run() does not recognise, so the test
  // is marked here.
  markToolRun();
  std::vector<std::string> words = launcher();
  if (words.empty()) {
    fs::create_symlink(binary, at);
    return;
  }
  // With the launcher "wine" the script runs exec 'wine' '<binary>' "$@": exec makes the tool's
  // exit status the script's own, and "$@" keeps arguments with blanks whole.
  std::string script = "#!/bin/sh\nexec";
  for (const std::string& word : words) script += " '" + word + "'";
  writeFile(at, script + " '" + binary + "' \"$@\"\n");
  fs::permissions(at, fs::perms::owner_all, fs::perm_options::add);
}

std::string objcopyToBinary(const fs::path& mcs, bool& ok) {
  fs::path bin = mcs;
  // Appends to the whole file name: a.mcs gives a.mcs.objcopy.bin beside it.
  bin += ".objcopy.bin";
  std::string command = "objcopy -I ihex -O binary '" + mcs.string() + "' '" + bin.string() + "' 2>/dev/null";
  ok = std::system(command.c_str()) == 0;
  std::string bytes = ok ? readFile(bin) : std::string();
  std::error_code ignored;
  fs::remove(bin, ignored);
  return bytes;
}

bool haveTool(const std::string& name) { return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0; }

std::map<std::uint64_t, std::uint8_t> peerImage(Peer peer, const fs::path& mcs, bool& ok) {
  fs::path text = mcs;
  text += ".peer.txt";
  const std::string command =
      peer == Peer::Objcopy ? "objcopy -I ihex -O verilog '" + mcs.string() + "' '" + text.string() + "' 2>/dev/null"
                            : "srec_cat '" + mcs.string() + "' -intel -o '" + text.string() + "' -vmem 8 2>/dev/null";
  ok = std::system(command.c_str()) == 0;
  std::map<std::uint64_t, std::uint8_t> image;
  // "@address" words, each followed by bytes in hex at that address on;
  // srec_cat adds a comment line.
  std::istringstream words(ok ? readFile(text) : std::string());
  // "@00000010 AA BB" stores 0xAA at 16 and 0xBB at 17; a later byte for the same address replaces
  // the earlier one.
  std::uint64_t address = 0;
  for (std::string word; words >> word;) {
    if (word == "/*") {
      // Skips to the closing word, or to the end of the text if there is none.
      while (words >> word && word != "*/") {
      }
    } else if (word[0] == '@') {
      address = std::stoull(word.substr(1), nullptr, 16);
    } else {
      image[address++] = static_cast<std::uint8_t>(std::stoul(word, nullptr, 16));
    }
  }
  std::error_code ignored;
  fs::remove(text, ignored);
  return image;
}

}  // namespace e2e
