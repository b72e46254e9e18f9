// Which forms of the kernels run: counted by the selector
// (tf::kernelRunsAt), kernel by kernel, in a run of this program with the
// environment of each level.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/charinput.h"
#include "common/kernels/bytes.h"
#include "common/kernels/decimal.h"
#include "common/kernels/hex_digits.h"
#include "common/kernels/level.h"
#include "inprocess.h"
#include "test_profiles.h"

namespace {

using tf::KernelLevel;

// Set by the test at the end of this file for the run it starts: the level
// whose forms every kernel must run.
constexpr const char* kExpectedVariable = "PROMTOOLS_EXPECTED_KERNEL_LEVEL";

struct KernelCall {
  const char* name;
  bool hasExtensionForm;
  std::function<void()> run;
};

std::vector<KernelCall> everyKernel(inproc::Session& session) {
  static const std::string hex = std::string(96, 'a') + "0123456789ABCDEF";
  static const std::string decimal = [] {
    std::string text;
    for (int i = 0; i < 40; ++i) text += std::to_string(i * 37 % 1000) + (i % 7 == 0 ? "\n" : " ");
    return text;
  }();
  static std::uint8_t bytes[256];
  static char chars[512];
  static std::uint64_t words[64];
  static const std::uint32_t values[8] = {0, 9, 10, 99999999, 100000000, 4294967295u, 12345678, 7};
  return {
      {"decodeHexPairs", false, [] { tf::decodeHexPairs(hex.data(), 48, bytes); }},
      {"decodeHexPairsSum", true,
       [] {
         std::uint64_t sum = 0;
         tf::decodeHexPairsSum(hex.data(), 40, hex.size(), bytes, sum);
       }},
      {"encodeHexPairs", false, [] { tf::encodeHexPairs(bytes, 40, chars, true); }},
      {"encodeHexPairsSum", false, [] { tf::encodeHexPairsSum(bytes, 40, chars); }},
      {"findNonHex", false, [] { tf::findNonHex(hex.data(), hex.size()); }},
      {"hexWord8", false,
       [] {
         std::uint32_t word = 0;
         tf::hexWord8(hex.data(), word);
       }},
      {"byteSum", false, [] { tf::byteSum(bytes, 40); }},
      {"popcountBytes", true, [] { tf::popcountBytes(bytes, 40); }},
      {"countNewlines", false, [] { tf::countNewlines(decimal.data(), decimal.size()); }},
      {"showChars", false, [] { tf::showChars(bytes, 40, chars); }},
      {"reverseBitsOf", false, [] { tf::reverseBitsOf(bytes, 40); }},
      {"rotateLeftOf", false, [] { tf::rotateLeftOf(bytes, 40, 3); }},
      {"drawLcgBytes", false,
       [] {
         std::uint32_t state = 1;
         tf::drawLcgBytes(state, 214013u, 2531011u, bytes, 40);
       }},
      {"decimalRun16", false,
       [] {
         std::uint64_t value = 0;
         tf::decimalRun16(decimal.data(), value);
       }},
      {"byteTokens64", true, [] { tf::byteTokens64(decimal.data(), bytes); }},
      {"byteTokenRuns", true, [] { tf::byteTokenRuns(decimal.data(), decimal.size(), 200, bytes); }},
      {"wordTokenBlocks", true, [] { tf::wordTokenBlocks(decimal.data(), 1, 30, bytes); }},
      {"lowDigitCharsOf", false, [] { tf::lowDigitCharsOf(values, 8, words); }},
      {"scanPlainTokens hex", false,
       [&session] {
         tf::ChannelPtr channel = session.inputChannel("DEADBEEF 01234567\n89abcdef x");
         tf::scanPlainTokens(*channel, tf::PlainTokens::HexWords, bytes, 8);
       }},
      // The token scan reads single tokens with the SSE2 forms and runs of
      // them with the byte and word token kernels above.
      {"scanPlainTokens bytes", false,
       [&session] {
         tf::ChannelPtr channel = session.inputChannel("1 2 3 x");
         tf::scanPlainTokens(*channel, tf::PlainTokens::DecimalBytes, bytes, 8);
       }},
      {"scanPlainTokens words", false,
       [&session] {
         tf::ChannelPtr channel = session.inputChannel("1 22 333 x");
         tf::scanPlainTokens(*channel, tf::PlainTokens::DecimalWords, bytes, 8);
       }},
  };
}

const char* levelName(KernelLevel level) {
  switch (level) {
    case KernelLevel::Portable: return "portable";
    case KernelLevel::Sse2: return "sse2";
    case KernelLevel::Extended: return "extended";
  }
  return "?";
}

std::array<std::uint64_t, 3> runsSoFar() {
  return {tf::kernelRunsAt(KernelLevel::Portable), tf::kernelRunsAt(KernelLevel::Sse2),
          tf::kernelRunsAt(KernelLevel::Extended)};
}

// Each kernel called once runs the forms of one level: that of the run, or
// for a kernel without a form for the extensions its SSE2 form in their
// place. Run by itself it checks the level this process chose; the test
// below runs it again with each environment and the level that must follow.
TEST(KernelForms, EveryKernelRunsTheFormsOfItsLevel) {
  KernelLevel level = tf::kernelLevel();
  if (const char* expected = std::getenv(kExpectedVariable)) {
    const std::string name = expected;
    ASSERT_TRUE(name == "portable" || name == "sse2" || name == "extended") << name;
    level = name == "portable" ? KernelLevel::Portable : name == "sse2" ? KernelLevel::Sse2 : KernelLevel::Extended;
  }
  inproc::Session session(testing_profiles::bitsTool());
  for (const KernelCall& call : everyKernel(session)) {
    const KernelLevel form = level == KernelLevel::Extended && !call.hasExtensionForm ? KernelLevel::Sse2 : level;
    const auto before = runsSoFar();
    call.run();
    const auto after = runsSoFar();
    for (KernelLevel other : {KernelLevel::Portable, KernelLevel::Sse2, KernelLevel::Extended}) {
      const auto i = static_cast<std::size_t>(other);
      if (other == form) EXPECT_GE(after[i] - before[i], 1u) << call.name << " ran no " << levelName(other) << " form";
      else EXPECT_EQ(after[i], before[i]) << call.name << " ran a " << levelName(other) << " form";
    }
  }
}

// PROMTOOLS_PORTABLE=1 turns every kernel to its portable form and
// PROMTOOLS_BASELINE=1 to its SSE2 form (the portable one in a build
// without SSE2): the test above, in runs of this program with each.
TEST(KernelForms, EnvironmentTurnsEveryKernelToItsForm) {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) GTEST_SKIP() << "no /proc/self/exe to run this program again";
  self[length] = '\0';
#ifdef TF_SSE2_KERNELS
  const char* baseline = "sse2";
#else
  const char* baseline = "portable";
#endif
  struct Case {
    const char* environment;
    const char* level;
  };
  const Case cases[] = {
      {"PROMTOOLS_PORTABLE=1", "portable"},
      {"PROMTOOLS_BASELINE=1", baseline},
      {"PROMTOOLS_PORTABLE=1 PROMTOOLS_BASELINE=1", "portable"},
  };
  for (const Case& c : cases) {
    const std::string command = std::string("env -u PROMTOOLS_PORTABLE -u PROMTOOLS_BASELINE ") + c.environment + " " +
                                kExpectedVariable + "=" + c.level + " " + TEST_EMULATOR + " '" + self +
                                "' --gtest_filter=KernelForms.EveryKernelRunsTheFormsOfItsLevel 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << c.environment << "\n" << output;
    if (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127)
      GTEST_SKIP() << "this program cannot be run again here (" << WEXITSTATUS(status) << "): " << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.environment << "\n" << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << c.environment << "\n" << output;
  }
}

}  // namespace
