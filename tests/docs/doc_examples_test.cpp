// Every example command in the README and in the manual pages' EXAMPLES
// runs on the shipped examples; where the README shows the output, the
// output is what the command prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e.h"

namespace fs = std::filesystem;

namespace {

struct Example {
  std::string command;
  std::string shown;  // the output as shown, one line per line
  bool hasOutput = false;
  int line = 0;  // where the command stands
};

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// What a terminal shows: a carriage return goes back to the line's start,
// and the text after it overwrites; trailing blanks and blank trailing
// lines are dropped, dates and seconds masked.
std::string asShown(const std::string& raw) {
  std::string out;
  for (const std::string& line : splitLines(raw)) {
    std::string screen;
    std::size_t column = 0;
    for (char c : line) {
      if (c == '\r') {
        column = 0;
        continue;
      }
      if (column < screen.size()) screen[column] = c;
      else screen += c;
      ++column;
    }
    out += rtrim(screen) + "\n";
  }
  while (out.size() >= 2 && out.compare(out.size() - 2, 2, "\n\n") == 0) out.pop_back();
  return e2e::maskDates(out);
}

// Shown output may leave lines out: a line "..." stands for any number of lines.
bool matchesShown(const std::vector<std::string>& actual, std::size_t a, const std::vector<std::string>& shown,
                  std::size_t s) {
  if (s == shown.size()) return a == actual.size();
  if (shown[s] == "...") {
    for (std::size_t skip = a; skip <= actual.size(); ++skip)
      if (matchesShown(actual, skip, shown, s + 1)) return true;
    return false;
  }
  return a < actual.size() && actual[a] == shown[s] && matchesShown(actual, a + 1, shown, s + 1);
}

// "$ command" lines of the README's code blocks (fenced or indented by four
// blanks), each with the lines after it up to the next command or the end
// of the block.
std::vector<Example> readmeExamples(const std::string& text) {
  std::vector<Example> examples;
  bool fenced = false;
  Example* current = nullptr;
  int number = 0;
  for (const std::string& raw : splitLines(text)) {
    ++number;
    if (raw.rfind("```", 0) == 0) {
      fenced = !fenced;
      current = nullptr;
      continue;
    }
    std::string line;
    if (fenced) line = raw;
    else if (raw.rfind("    ", 0) == 0) line = raw.substr(4);
    else if (rtrim(raw).empty() && current != nullptr) line = "";
    else {
      current = nullptr;
      continue;
    }
    if (line.rfind("$ ", 0) == 0) {
      examples.push_back({line.substr(2), "", false, number});
      current = &examples.back();
    } else if (current != nullptr) {
      current->shown += line + "\n";
      if (!rtrim(line).empty()) current->hasOutput = true;
    }
  }
  return examples;
}

// The command lines of the manual pages' EXAMPLES section (between .nf and .fi).
std::vector<Example> manExamples(const std::string& text) {
  std::vector<Example> examples;
  bool inExamples = false, inBlock = false;
  int number = 0;
  for (std::string line : splitLines(text)) {
    ++number;
    if (line.rfind(".SH", 0) == 0) inExamples = line.find("EXAMPLES") != std::string::npos;
    if (!inExamples) continue;
    if (line == ".nf") inBlock = true;
    else if (line == ".fi") inBlock = false;
    else if (inBlock && !line.empty() && line[0] != '.') {
      for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, 1, '-');
      examples.push_back({line, "", false, number});
    }
  }
  return examples;
}

// A scratch folder laid out like the project: examples/ copied, build/ the tools.
void layOut(const e2e::TempDir& dir) {
  fs::copy(fs::path(SOURCE_DIR) / "examples", dir / "examples", fs::copy_options::recursive);
  fs::create_directory(dir / "build");
  e2e::installTool(dir / "build" / "promwork", e2e::promworkBin());
  e2e::installTool(dir / "build" / "cfgpeek", e2e::cfgpeekBin());
}

e2e::RunResult runShell(const e2e::TempDir& dir, const std::string& command) {
  // The manual pages name the installed tools; here they are the built ones.
  std::string line = "PATH=\"$PWD/build:$PATH\"; exec 2>&1; " + command;
  return dir.run("/bin/bash", {"-c", line}, "");
}

void checkAll(const std::string& document, const std::vector<Example>& examples) {
  ASSERT_FALSE(examples.empty()) << document;
  e2e::TempDir dir;
  layOut(dir);
  for (const Example& example : examples) {
    e2e::RunResult run = runShell(dir, example.command);
    EXPECT_EQ(run.status, 0) << document << ":" << example.line << ": " << example.command << "\n" << run.out;
    if (example.hasOutput) {
      std::string actual = asShown(run.out), shown = asShown(example.shown);
      EXPECT_TRUE(matchesShown(splitLines(actual), 0, splitLines(shown), 0))
          << document << ":" << example.line << ": " << example.command << "\n--- printed:\n"
          << actual << "--- shown:\n"
          << shown;
    }
  }
}

TEST(DocExamples, Readme) { checkAll("README.md", readmeExamples(e2e::readFile(fs::path(SOURCE_DIR) / "README.md"))); }

TEST(DocExamples, ManualPages) {
  for (const char* page : {"man/promwork.1", "man/cfgpeek.1"})
    checkAll(page, manExamples(e2e::readFile(fs::path(SOURCE_DIR) / page)));
}

}  // namespace
