// The MCS writer called byte by byte and in runs, in-process.
#include <gtest/gtest.h>

#include <string>

#include "common/format.h"
#include "inprocess.h"
#include "mcs_text.h"
#include "promwork_run.h"
#include "promwork/mcs/writer.h"
#include "promwork/run.h"

namespace {

using mcs_text::Bytes;
using promwork_run::progress;

TEST(McsWriter, ByteByByteAndInRunsAroundRecordAndPageBoundaries) {
  for (std::size_t size : {0u, 1u, 31u, 32u, 33u, 64u, 65536u, 65537u, 65568u, 65569u}) {
    Bytes bytes = mcs_text::iota(size, 3);
    std::string expectedConsole;
    if (size > 65568) expectedConsole += progress("Byte addr [0000010000] hex");
    if (size > 0) expectedConsole += progress(tf::strFormat("- max MCS byte addr [0x%08zX]", size));
    for (std::size_t run : {0u, 1u, 5u, 32u, 100u, 4096u}) {  // 0: putMcsByte
      SCOPED_TRACE(testing::Message() << size << " bytes, runs of " << run);
      inproc::Session session(promwork::promworkProfile());
      tf::ChannelPtr output = session.outputChannel("x.mcs");
      promwork::McsWriter writer;
      promwork::writeMcsStart(*output);
      if (run == 0) {
        for (std::uint8_t byte : bytes) promwork::putMcsByte(*output, byte, writer);
      } else {
        for (std::size_t at = 0; at < size; at += run)
          promwork::putMcsBytes(*output, bytes.data() + at, std::min(run, size - at), writer);
      }
      promwork::flushMcsRecord(*output, writer);
      promwork::writeMcsEof(output.get());
      EXPECT_EQ(session.outputText(*output), mcs_text::image(bytes));
      EXPECT_EQ(session.console(), expectedConsole);
      // The full records went out; the last group stays for the flush.
      EXPECT_EQ(writer.pending, size == 0 ? 0 : static_cast<std::int32_t>((size - 1) % 32 + 1));
      EXPECT_EQ(writer.byteAddr, size == 0 ? 0u : static_cast<std::uint32_t>((size - 1) / 32 * 32));
    }
  }
}

}  // namespace

namespace {

TEST(McsWriter, RefusesDataBeyondThe32BitAddressSpace) {
  inproc::Session session(promwork::promworkProfile());
  tf::ChannelPtr output = session.outputChannel("x.mcs");
  promwork::McsWriter writer;
  writer.byteAddr = 0xFFFFFFC0u;  // two records before the end of the address space
  writer.upperAddr = 0xFFFFu;
  for (int i = 0; i < 64; ++i) promwork::putMcsByte(*output, 0xAB, writer);
  EXPECT_EQ(session.stopStatus([&] { promwork::putMcsByte(*output, 0xAB, writer); }), 1);
  EXPECT_NE(session.console().find("more than 4 GiB of data do not fit the MCS file"), std::string::npos);
}

}  // namespace
