// A read failure in the middle of a conversion, in-process: the text
// formatted before it stays in the output, as with promwork's conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cfgpeek/convert.h"
#include "cfgpeek/options.h"
#include "cfgpeek/settings.h"
#include "inprocess.h"

namespace {

// A stream that yields `data` and then fails with an I/O error.
struct FailingSource {
  std::string data;
  std::size_t at = 0;
};

std::FILE* failingStream(const std::string& data) {
  cookie_io_functions_t io{};
  io.read = [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
    auto* source = static_cast<FailingSource*>(cookie);
    if (source->at == source->data.size()) {
      errno = EIO;
      return -1;
    }
    std::size_t n = std::min(size, source->data.size() - source->at);
    std::memcpy(buffer, source->data.data() + source->at, n);
    source->at += n;
    return static_cast<ssize_t>(n);
  };
  io.close = [](void* cookie) {
    delete static_cast<FailingSource*>(cookie);
    return 0;
  };
  return fopencookie(new FailingSource{data, 0}, "rb", io);
}

TEST(ConvertBitstream, AReadFailureLeavesTheFormattedText) {
  // Whole dump lines and HEX lines, several output blocks of them.
  std::string data(100000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
  struct Case {
    const char* name;
    int hex, coe;
    std::string ending;  // what only the end of the input adds
  } cases[] = {
      {"dump", 0, 0, ""},
      {"hex", 1, 0, ""},
      {"coe", 0, 1, ";\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inproc::Session session(cfgpeek::cfgpeekProfile());
    session.dir().write("bits.bin", data);
    tf::ChannelPtr input = tf::makeChannel("bits.bin");
    tf::ChannelPtr output = session.outputChannel("out.txt");
    input->attach(std::fopen((session.dir() / "bits.bin").c_str(), "rb"));
    ASSERT_EQ(cfgpeek::convertBitstream(*input, *output, {c.hex, c.coe}), 1);
    const std::string whole = session.outputText(*output);
    ASSERT_GT(whole.size(), c.ending.size());

    input->attach(failingStream(data));
    output->attach(std::fopen(output->path.c_str(), "wb"));
    EXPECT_EQ(session.stopStatus([&] { cfgpeek::convertBitstream(*input, *output, {c.hex, c.coe}); }), 1);
    EXPECT_NE(session.reports().find("cannot read [bits.bin]"), std::string::npos) << session.reports();
    const std::string cut = session.outputText(*output);
    EXPECT_EQ(cut.size(), whole.size() - c.ending.size());
    EXPECT_TRUE(cut == whole.substr(0, whole.size() - c.ending.size()));
  }
}

}  // namespace
