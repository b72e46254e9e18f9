// The corpus of real files beside the checkout (../shared/corpus, or where
// PROMTOOLS_CORPUS_DIR points), read by the tests at test time.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace corpus {

inline std::filesystem::path directory() {
  const char* dir = std::getenv("PROMTOOLS_CORPUS_DIR");
  return dir != nullptr && *dir != '\0' ? std::filesystem::path(dir) : std::filesystem::path(CORPUS_DIR);
}

/// Its Intel HEX and MCS files, sorted; none when there is no corpus.
inline std::vector<std::filesystem::path> files() {
  std::vector<std::filesystem::path> out;
  const std::filesystem::path dir = directory();
  if (!std::filesystem::is_directory(dir)) return out;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".hex" || ext == ".mcs") out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace corpus
