// promwork's whole run in-process: the command line comes from the fuzz
// input (one word per line), inside a scratch folder with a few fixtures.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "common/cmdline.h"
#include "promwork/options.h"
#include "promwork/run.h"

namespace {

const char* const kFixtures[][2] = {
    {"a.mcs", ":020000020000FC\n:0400000001020304F2\n:020000040001F9\n:0200100005060000E3\n:00000001FF\n"},
    {"b.mcs", ":0100000001FE\n:00000001FF\n"},
    {"h.hex", "00 11\n22 aB\n"},
    {"d.txt", "1 2 300 -4\n0x1234ABCD 4294967295\n"},
};

std::filesystem::path& scratch() {
  static std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "promwork-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    if (::chdir(pattern.c_str()) != 0) std::abort();
    return std::filesystem::path(pattern);
  }();
  return dir;
}

void resetScratch() {
  for (const auto& entry : std::filesystem::directory_iterator(scratch()))
    std::filesystem::remove_all(entry.path());
  for (const auto& fixture : kFixtures) std::ofstream(scratch() / fixture[0]) << fixture[1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quietStreams();
  resetScratch();
  std::vector<std::string> words = {"promwork"};
  std::string word;
  for (std::size_t i = 0; i < size && words.size() < 40; ++i) {
    char c = static_cast<char>(data[i]);
    if (c == '\n' || c == '\0') {
      words.push_back(word);
      word.clear();
    } else if (word.size() < 64) {
      word += c == '/' ? '_' : c;  // names stay inside the scratch folder
    }
  }
  if (!word.empty()) words.push_back(word);
  // Keep sizes, gaps and generated files small: every number above 4096 becomes 4096.
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::int32_t value = 0;
    if (promwork::parseNumber(words[i], value) == 1 && (value > 4096 || value < -4096)) words[i] = "4096";
    else if (tf::parseDecimal(words[i]) > 4096) words[i] = "4096";
  }
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  promwork::runPromwork(static_cast<int>(argv.size()), argv.data());
  return 0;
}
