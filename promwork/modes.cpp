// promwork's mode table: option words and the operations they run.
#include "promwork/modes.h"

#include "common/text.h"
#include "promwork/operations.h"

namespace promwork {

namespace {

// How the operations that read MCS files read their records.
ReaderOptions reading(const Operands& o) { return {.checksumTest = o.settings.checksumTest == 1}; }

// Set for the entries whose operation lays out data records of a chosen length. Modes 7, 8 and 9
// are handed no record length and leave it out.
constexpr bool kWritesRecords = true;
// Entries are filled by position, so mcs2bin has to spell this out to reach the content member
// behind it.
constexpr bool kNoRecords = false;

// Each operation gets the settings it reads as values.
constexpr ModeEntry kModes[] = {
    {Mode::Hex2Mcs, "0",
     [](const Operands& o) {
       // A fixed 1 stands in for a result here; entries that return the call itself pass the
       // operation's own result on.
       convHex2Mcs(o.input(), *o.output, mcsRecordBytes(o.settings));
       return 1;
     },
     kWritesRecords},
    {Mode::Mcs2Hex, "1",
     [](const Operands& o) {
       convMcs2Hex(o.input(), *o.output, reading(o));
       return 1;
     }},
    {Mode::ReformatHex, "2",
     [](const Operands& o) {
       reformatHex(o.input(), *o.output);
       return 1;
     }},
    {Mode::Mcs2Dec, "3",
     [](const Operands& o) {
       convMcs2Dec(o.input(), *o.output, reading(o));
       return 1;
     }},
    {Mode::Dec2Mcs, "4",
     [](const Operands& o) {
       convDec2Mcs(o.input(), *o.output, mcsRecordBytes(o.settings));
       return 1;
     },
     kWritesRecords},
    {Mode::Hex2Ascii, "5",
     [](const Operands& o) {
       // Filled by position: the count comes first, then the start.
       convHex2Ascii(o.input(), *o.output, {o.settings.readCount, o.settings.readStart});
       return 1;
     }},
    {Mode::Mcs2Ascii, "6",
     [](const Operands& o) {
       convMcs2Ascii(o.input(), *o.output, {o.settings.readCount, o.settings.readStart}, reading(o));
       return 1;
     }},
    {Mode::RecalcChecksums, "7",
     [](const Operands& o) {
       recalcMcsChecksums(o.input(), *o.output, reading(o));
       return 1;
     }},
    {Mode::ReverseBytes, "8",
     [](const Operands& o) {
       reverseMcsBytes(o.input(), *o.output, reading(o));
       return 1;
     }},
    {Mode::RotateBytes, "9",
     [](const Operands& o) {
       rotateMcsBytes(o.input(), *o.output, o.settings.rotateBits, reading(o));
       return 1;
     }},
    {Mode::RandomMcs, "10",
     [](const Operands& o) {
       genRandomMcs(o.input(), *o.output, o.settings.randomKbits, mcsRecordBytes(o.settings));
       return 1;
     },
     kWritesRecords},
    {Mode::Mcs2Long, "11",
     [](const Operands& o) {
       // Shares convMcs2Long with mode 13, told apart by the third argument: 0 here, 1 or 2 there.
       convMcs2Long(o.input(), *o.output, 0, reading(o));
       return 1;
     }},
    {Mode::Long2Mcs, "12",
     [](const Operands& o) {
       // The third argument is 0 here and 1 for mode 14, which runs the same conversion.
       convLong2Mcs(o.input(), *o.output, 0, mcsRecordBytes(o.settings));
       return 1;
     },
     kWritesRecords},
    {Mode::Mcs2Value, "13",
     [](const Operands& o) {
       // 2 selects signed values, 1 unsigned ones.
       convMcs2Long(o.input(), *o.output, o.settings.signedValues ? 2 : 1, reading(o));
       return 1;
     }},
    {Mode::Value2Mcs, "14",
     [](const Operands& o) {
       convLong2Mcs(o.input(), *o.output, 1, mcsRecordBytes(o.settings));
       return 1;
     },
     kWritesRecords},
    {Mode::Count01, "15",
     [](const Operands& o) {
       // The one operation that is not given the output, so this entry never dereferences it.
       countMcs01(o.input(), o.settings.mcsIsData != 0, reading(o));
       return 1;
     }},
    {Mode::Combine, "16",
     [](const Operands& o) {
       const RunSettings& s = o.settings;
       // Takes the whole input list, and the output as a pointer where the other entries
       // dereference it, so a null output reaches combineMcs as it is. The options are filled by
       // position and must follow the order of their struct.
       return combineMcs(
           o.inputs, o.output,
           {s.promSizes, s.segAddrs, s.addrGapWarning, s.useDataAddr, s.padFF, reading(o), mcsRecordBytes(s)});
     },
     kWritesRecords},
    {Mode::AddRWinfo, "17",
     [](const Operands& o) {
       return addRWinfo(o.input(), *o.output, o.settings.promRows, reading(o), mcsRecordBytes(o.settings));
     },
     kWritesRecords},
    {Mode::ByteCount, "bytecount",
     [](const Operands& o) {
       countBytesOfInputs(o.inputs, *o.output, reading(o));
       return 1;
     }},
    {Mode::Compare, "compare",
     [](const Operands& o) { return compareInputs(o.inputs, *o.output, compareOptions(o.settings)); }},
    {Mode::Verify, "verify",
     [](const Operands& o) { return verifyReadback(o.inputs, *o.output, verifyOptions(o.settings)); }},
    {Mode::Info, "info",
     [](const Operands& o) { return reportImageInfo(o.inputs, *o.output, infoOptions(o.settings)); }},
    {Mode::Bin2Mcs, "bin2mcs",
     [](const Operands& o) {
       convertBinariesToMcs(o.inputs, *o.output, bin2mcsOptions(o.settings));
       return 1;
     },
     kWritesRecords},
    {Mode::Mcs2Bin, "mcs2bin",
     [](const Operands& o) { return writeBinaryImage(o.inputs, *o.output, mcs2binOptions(o.settings)); }, kNoRecords,
     tf::Content::Bytes},
    {Mode::Swap, "swap",
     [](const Operands& o) {
       // The cast does not check swapWidth, so it has to hold a SwapUnit value before the mode
       // runs.
       const RunSettings& s = o.settings;
       return swapMcsWords(o.inputs, *o.output,
                           {static_cast<SwapUnit>(s.swapWidth), mcsRecordBytes(s), s.checksumTest != 0});
     },
     kWritesRecords},
};

}  // namespace

// The table has static storage, so the span and the entry pointers returned below stay valid for
// the whole run and the caller frees nothing.
std::span<const ModeEntry> modeTable() { return kModes; }

// Compares whole words without regard to case: "MCS2BIN" finds mcs2bin, while "1" does not find
// "10" and "010" finds nothing, as numbers are matched as text.
const ModeEntry* findModeByWord(const std::string& word) {
  for (const ModeEntry& entry : kModes)
    if (tf::compareNoCase(word, entry.word) == 0) return &entry;
  // No entry has this word; the caller must test for null before using the result.
  return nullptr;
}

// Each mode stands in the table once, so the order of the entries does not affect the result.
const ModeEntry* findMode(Mode mode) {
  for (const ModeEntry& entry : kModes)
    if (entry.mode == mode) return &entry;
  // Reached for a Mode value without an entry, such as one added to the enum but not to the table.
  return nullptr;
}

}  // namespace promwork
