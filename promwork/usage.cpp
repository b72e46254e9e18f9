// promwork's usage screen and the check of the settings against the inputs.
#include "promwork/usage.h"

#include "common/channel.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/run_context.h"
#include "promwork/settings.h"

namespace promwork {

namespace {

// Prints the option screen and checks the number of segment addresses against the number of input
// files. Both functions are hooks that promworkProfile hands to the framework: usageCallback only
// walks this table, while settingsCheck reads the run settings and the run context, so the options
// and input names must have been taken in before it is called. The table is plain text with no
// link to the mode table or to RunSettings. A new option, a changed default or a changed limit
// therefore has to be entered here by hand.
constexpr const char* kUsageLines[] = {
    "Options: -bytecount = count number of bytes in MCS file",
    "         -d = delete/overwrite output file",
    "         -l <log file> = generate log file",
    "         -0 = convert HEX to MCS using 0 base addressing (default)",
    "         -1 = convert MCS to HEX (MCS addresses removed)",
    "         -2 = reformat HEX file",
    "         -3 = convert MCS bytes to unsigned integers",
    "         -4 = convert white-space delimited unsigned integers to MCS",
    "         -5 = convert HEX bytes to ASCII",
    "         -6 = convert MCS bytes to ASCII",
    "         -7 = verify/recalculate checksum for MCS records in input file",
    "         -8 = reverse bytes and recalculate checksum in MCS input file",
    "            = MCS addresses retained",
    "         -9 n = left rotate MCS bytes n bits and recalculate checksum",
    "            = MCS addresses retained",
    "         -10 n = generate a random n-Kbit MCS file",
    "            = use chars from input file as random number seeds",
    "         -11 = convert MCS bytes to unsigned 32-bit longs (in hex)",
    "             = DD CC BB AA will be written as 0xAABBCCDD",
    "         -12 = convert white-space delimited 32-bit hex to MCS",
    "             = 0xAABBCCDD will be written as DD CC BB AA",
    "         -13 = convert MCS bytes to unsigned 32-bit values",
    "               -> use -signed to convert to signed 32-bit values",
    "         -14 = convert white-space delimited 32-bit values to MCS",
    "         -15 [data | cfg] = count number of 0's and 1's in MCS file",
    "               -> data = MCS is data file (process all bytes)",
    "               -> cfg = MCS is config bitstream (ignore 1s padding)",
    "         -16 = combine data from multiple MCS input files",
    "             = MCS data will start from address 0",
    "             = use -s sizeN option to partition into specified PROM sizes",
    "             = -usedataaddr will use MCS addresses (else assume data in file",
    "               is contiguous and starts from addr 0)",
    "               -> use -padFF to pad address gaps with 0xFF bytes",
    "             = -segaddr to relocate MCS data to specified segment addresses",
    "         -17 n = add read-write format info to KVR0nM PROM",
    "             n = 2 for KVR02M or 4 for KVR04M",
    "         -nochecksumtest = skip MCS record checksum testing",
    "         -s size_0 [size_N] = partition combined MCS data into size_N PROMs",
    "             = use size_0 PROM, then size_N PROM, etc. (size in Kbits)",
    "             = will use last size specified if more PROMs required",
    "             = valid only with -16 option",
    "         -segaddr addr_0 [addr_N] = base addr for input MCS files",
    "             = addr_N can be decimal or hex (e.g., 0xNNNN)",
    "             = segment addresses must be in ascending order",
    "             = valid only with -16 (i.e., combine MCS files) option",
    "         -padFF = pad address gaps w/ 0xFF bytes (use w/ -16 and -usedataaddr)",
    "         -readrange X Y = convert decimal X number of data bytes at",
    "               location Y (decimal) to ASCII (valid only with -5 and -6)",
    "         -usedataaddr = use MCS addresses (valid only with -16)",
    "         -compare = compare the data of two MCS files address by address",
    "             = exit status 2 when they differ",
    "             = -padFF: a byte missing from one file counts as 0xFF",
    "         -verify = check a raw read-back (second file) against an MCS image",
    "             = -base addr: address of the read-back's first byte (0xNNNN)",
    "             = -padFF: image gaps within the read-back must read 0xFF",
    "         -info = ranges, gaps, overlaps, checksum errors and sums of MCS files",
    "             = exit status 2 when a record checksum is wrong",
    "             = -readrange X Y: sums over X bytes from address Y",
    "               (decimal or 0xNNNN), missing bytes as 0xFF",
    "         -maxsize N = with -info, fail when a file passes N bytes",
    "         -json = write the -compare, -verify or -info report as JSON",
    "         -reclen N = at most N (1 to 255) data bytes in each MCS record written",
    "             = N a power of 2: no record crosses a multiple of N",
    "         -bin2mcs = write raw binary/BIT files as MCS (a BIT header is skipped)",
    "             = -base addr: address of the first byte (default 0, or 0xNNNN)",
    "             = files follow one another, or -segaddr addr_0 [addr_N]",
    "               puts each at base + addr_N (nothing written between them)",
    "         -mcs2bin = write the data of an MCS file as a raw binary file",
    "             = from its lowest address (or -base addr) to its highest",
    "             = -fill HH: byte in hex for the gaps (default FF)",
    "             = -maxsize N: refuse an output over N bytes (default 64 MiB)",
    "         -swap W = swap the bytes of each W-byte word of an MCS file",
    "             = W = 2 or 4, words aligned by address; MCS addresses retained",
    "             = W = nibble swaps the two halves of every byte",
    "         -crlf = end the lines of every text file written with CR LF",
    "         -lf = end them with LF only (default: as the system's text files)",
};

constexpr int kPauseAfter[] = {17, 36};

void pause() { tf::askUser("-==< Press ENTER to continue >==-", nullptr); }

}  // namespace

// Sends each line to the console and the log alike; the waits in between are questions to the
// user.
void usageCallback() {
  int lineNumber = 0;
  for (const char* line : kUsageLines) {
    tf::msgPrint(line, tf::kLine, tf::To::Both);
    // Raised before the comparison, so the pause comes after the line whose number is listed, not
    // before it.
    ++lineNumber;
    for (int after : kPauseAfter)
      if (lineNumber == after) pause();
  }
}

// Returns 1 to let the run go on and 0 to refuse it, after saying why. Only the combining and the
// -bin2mcs mode pair each input file with an address, so in the other modes a -segaddr list of any
// length passes.
int settingsCheck() {
  const RunSettings& settings = runSettings();
  // Without -segaddr there is nothing to pair, and both modes run with any number of inputs.
  if ((settings.mode != Mode::Combine && settings.mode != Mode::Bin2Mcs) || settings.segAddrs.empty()) return 1;
  // Both counts become long to match the %ld fields of the message.
  long inputs = static_cast<long>(tf::runContext().inputs.size());
  long addresses = static_cast<long>(settings.segAddrs.size());
  if (inputs == addresses) return 1;
  // The addresses are named first: -segaddr 0 0x10000 with three input files gives "[2] != number
  // of input files [3]".
  tf::msgPrint(tf::strFormat("Number of segment addresses [%ld] != number of input files [%ld]", addresses, inputs),
               tf::kLine, tf::To::Both);
  return 0;
}

}  // namespace promwork
