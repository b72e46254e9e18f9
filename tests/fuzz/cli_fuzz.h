// Runs a whole tool in-process with a command line taken from the fuzz
// input (one word per line), inside a scratch folder with a few fixtures.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/text.h"
#include "fuzz_support.h"

namespace fuzzing {

inline const char* const kFixtures[][2] = {
    {"a.mcs", ":020000020000FC\n:0400000001020304F2\n:020000040001F9\n:0200100005060000E3\n:00000001FF\n"},
    {"b.mcs", ":0100000001FE\n:00000001FF\n"},
    {"h.hex", "00 11\n22 aB\n"},
    {"d.txt", "1 2 300 -4\n0x1234ABCD 4294967295\n"},
    {"x.bin", "\x00\x09hello\xff\xfe~ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
};

inline const std::filesystem::path& scratch() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "promtools-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    if (::chdir(pattern.c_str()) != 0) std::abort();
    return std::filesystem::path(pattern);
  }();
  return dir;
}

inline void resetScratch() {
  for (const auto& entry : std::filesystem::directory_iterator(scratch())) std::filesystem::remove_all(entry.path());
  for (const auto& fixture : kFixtures) std::ofstream(scratch() / fixture[0], std::ios::binary) << fixture[1];
}

/// The tool name followed by the input's words. Slashes are dropped so that
/// every name stays inside the scratch folder, and numbers above 4096 become
/// 4096 so that sizes, gaps and generated files stay small.
inline std::vector<std::string> commandWords(const char* tool, const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words = {tool};
  std::string word;
  for (std::size_t i = 0; i < size && words.size() < 40; ++i) {
    char c = static_cast<char>(data[i]);
    if (c == '\n' || c == '\0') {
      words.push_back(word);
      word.clear();
    } else if (word.size() < 64) {
      word += c == '/' ? '_' : c;
    }
  }
  if (!word.empty()) words.push_back(word);
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    bool hex = w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X');
    long long value = hex ? std::strtoll(w.c_str(), nullptr, 16) : tf::parseDecimal(w);
    if (value > 4096 || value < -4096) words[i] = "4096";
  }
  return words;
}

template <typename Run>
int runCommandLine(const char* tool, const std::uint8_t* data, std::size_t size, Run run) {
  quietStreams();
  resetScratch();
  std::vector<std::string> words = commandWords(tool, data, size);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  return run(static_cast<int>(argv.size()), argv.data());
}

}  // namespace fuzzing
