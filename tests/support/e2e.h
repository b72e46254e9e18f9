// End-to-end harness: runs a built tool in a temporary directory with given
// arguments and standard input, and reads back what it wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace e2e {

/// What the console receives where a line is erased: '\r', 79 blanks, '\r'.
inline const std::string kErase = "\r" + std::string(79, ' ') + "\r";

/// A string of the given byte values.
inline std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

/// Passes when `text` begins with `prefix`; a failure shows the text's start
/// beside the prefix: EXPECT_TRUE(e2e::startsWith(run.err, question)).
inline ::testing::AssertionResult startsWith(const std::string& text, const std::string& prefix) {
  if (text.compare(0, prefix.size(), prefix) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected to start with:\n"
                                       << prefix << "\nbut starts with:\n"
                                       << text.substr(0, prefix.size() + 200);
}

struct RunResult {
  int status = -1;
  std::string out;  ///< standard output
  std::string err;  ///< standard error (the console)
};

/// A fresh directory under the system's temporary directory, removed when
/// the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  void write(const std::string& name, const std::string& content) const;
  /// A file the tools wrote, its line ends made LF (see textLinesEndInCrLf()).
  std::string read(const std::string& name) const;
  /// A file exactly as it is.
  std::string readBytes(const std::string& name) const;
  bool exists(const std::string& name) const;

  /// Runs `binary` with `args` in this directory, feeding `input` on stdin;
  /// the tools under test start through the launcher when one is set. Its output and console text have
  /// their line ends made LF like read().
  RunResult run(const std::string& binary, const std::vector<std::string>& args, const std::string& input = "") const;

 private:
  std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);

/// Replaces every ctime-style date ("Wed Dec 16 09:57:04 2026") with "<DATE>"
/// and the seconds of "Elapsed clock time = N seconds" with "N".
std::string maskDates(const std::string& text);

/// Paths of the tools under test: the built ones, or those named by the
/// environment variables PROMTOOLS_PROMWORK_BIN and PROMTOOLS_CFGPEEK_BIN
/// (the Windows tools, say).
std::string promworkBin();
std::string cfgpeekBin();

/// The command words the tools are started through, from PROMTOOLS_LAUNCHER
/// split at blanks ("wine"), else the emulator of a cross build; empty to
/// start them directly.
std::vector<std::string> launcher();

/// True when the tools under test are Windows programs: their text ends
/// lines with CR LF, which read() and run() turn into LF; other bytes are
/// compared exactly. Tests of Linux-only things skip themselves then.
bool textLinesEndInCrLf();

/// Makes `at` start `binary` (through the launcher when one is set), for
/// runs that find the tools on the PATH.
void installTool(const std::filesystem::path& at, const std::string& binary);

/// Runs `objcopy -I ihex -O binary` on an MCS file; returns the bytes, or
/// sets ok to false when objcopy fails.
std::string objcopyToBinary(const std::filesystem::path& mcs, bool& ok);

/// Whether a program of that name is on the PATH.
bool haveTool(const std::string& name);

/// The general tools that read an MCS file back with its addresses.
enum class Peer { Objcopy, SrecCat };
inline constexpr Peer kPeers[] = {Peer::Objcopy, Peer::SrecCat};
inline const char* peerName(Peer peer) { return peer == Peer::Objcopy ? "objcopy" : "srec_cat"; }

/// The bytes of an MCS file by address as the peer reads them (objcopy
/// -I ihex -O verilog, srec_cat -intel -o -vmem 8); sets ok to false when the
/// peer fails.
std::map<std::uint64_t, std::uint8_t> peerImage(Peer peer, const std::filesystem::path& mcs, bool& ok);

}  // namespace e2e
