// The block text writer: order of what goes out, and what a stop leaves.
#include <gtest/gtest.h>

#include <string>

#include "common/block_writer.h"
#include "common/run_context.h"
#include "inprocess.h"
#include "test_profiles.h"

namespace {

// Reserved, appended and oversized text goes out in the order it was
// given, whatever the block size; a stop unwinding through the writer
// leaves all of it in the output.
TEST(BlockWriter, KeepsOrderAndFlushesWhenAStopUnwinds) {
  const std::string big(40, 'x');
  for (std::size_t size : {4u, 8u, 64u}) {
    for (bool stop : {false, true}) {
      SCOPED_TRACE(testing::Message() << "block of " << size << (stop ? ", stopped" : ""));
      inproc::Session session(testing_profiles::bitsTool());
      tf::ChannelPtr output = session.outputChannel();
      int status = session.stopStatus([&] {
        tf::BlockWriter text(*output, size);
        text.append("ab");
        char* p = text.reserve(3);
        *p++ = '1';
        *p++ = '2';
        text.commit(p);
        text.append(big);
        text.append("cd", 2);
        if (stop) throw tf::RunStop{1};
        text.flush();
        text.append("!");
      });
      EXPECT_EQ(status, stop ? 1 : -1);
      EXPECT_EQ(session.outputText(*output), "ab12" + big + "cd" + (stop ? "" : "!"));
    }
  }
}

}  // namespace
