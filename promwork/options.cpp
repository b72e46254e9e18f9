// promwork's own option words and the -segaddr number reader.
#include "promwork/options.h"

#include <cctype>
#include <limits>

#include "common/channel.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/run_context.h"
#include "common/text.h"
#include "promwork/check/check_modes.h"
#include "promwork/convert/swap.h"
#include "promwork/mcs/writer.h"
#include "promwork/modes.h"
#include "promwork/settings.h"

namespace promwork {

namespace {

// Turns one option word, and the words after it, into fields of the shared RunSettings.
// optionCallback tries the mode table first, then the words compared here, and hands what is left
// to readCheckOption. Arguments come from the same cursor as the option word, so the order of the
// nextArg calls is their order on the command line. A missing or refused argument goes to
// tf::reportError or tf::stopOnFileError, and the code after those calls relies on their not
// returning. -segaddr and -reclen use parseNumber, which also takes hex; -s and -readrange use
// tf::parseDecimal.
constexpr const char* kTool = "promwork";

[[noreturn]] void argumentError(const char* format) { tf::reportError(tf::fillPattern(format, kTool)); }

const std::string& requireArg(tf::ArgCursor& args, const char* missingFormat) {
  const std::string* value = args.nextArg();
  if (value == nullptr) argumentError(missingFormat);
  return *value;
}

// A list ends at the end of the words or before one that starts with '-'. So a negative number can
// only be the first value of a list, since readList takes that one without asking here. An empty
// word does not end the list and goes to the value reader.
bool endsList(tf::ArgCursor& args) {
  const std::string* next = args.peekNext();
  return args.remaining <= 1 || next == nullptr || (!next->empty() && (*next)[0] == '-');
}

// The values up to the next option word, at least one, each read by readValue.
template <class ReadValue>
void readList(tf::ArgCursor& args, ValueList& list, const char* missing, ReadValue readValue) {
  // Cleared first, so a repeated list option replaces the earlier values instead of adding to
  // them.
  list.clear();
  do {
    const std::string* value = args.nextArg();
    if (value == nullptr) tf::stopOnFileError(tf::FileProblem::Other, missing);
    list.push_back(readValue(*value));
  } while (!endsList(args));
}

void readSizes(tf::ArgCursor& args, ValueList& list) {
  readList(args, list, "missing PROM Kbit size", [](const std::string& value) { return tf::parseDecimal(value); });
}

void readSegmentAddresses(tf::ArgCursor& args, ValueList& list, std::vector<std::string>& words) {
  words.clear();
  readList(args, list, "missing segment addr", [&list, &words](const std::string& value) {
    // Keeps the word beside its number, so both lists have the same length and order once the
    // option is read.
    words.push_back(value);
    std::int32_t address = 0;
    if (parseNumber(value, address) == 0)
      tf::reportError(tf::strFormat("%s: invalid segment addr [%s]\n    => use decimal or hex (0xNNNN) format", kTool,
                                    value.c_str()));
    // readList appends only after this returns, so back() is still the previous address. Equal
    // addresses pass: 0 0x100 256 is accepted, 0x100 0 is not.
    if (!list.empty() && address < list.back())
      tf::reportError(tf::strFormat("%s: segaddr [0x%0X|%ld] -> addresses must be in ascending order", kTool,
                                    static_cast<unsigned>(address), static_cast<long>(address)));
    return address;
  });
}

bool is(const std::string& word, const char* name) { return tf::compareNoCase(word, name) == 0; }

// -reclen's number of data bytes, 1 to 255 (decimal or 0xNN).
std::int32_t readRecordBytes(tf::ArgCursor& args) {
  const std::string& value = requireArg(args, "%s: specify -reclen N, the most data bytes of an MCS record (1 to 255)");
  std::int32_t bytes = 0;
  // The short-circuit order matters little for the value, as bytes stays 0 when parseNumber
  // refuses the word, and 0 is out of range too.
  if (parseNumber(value, bytes) == 0 || bytes < 1 || bytes > kMaxDataRecordBytes)
    tf::reportError(tf::strFormat("%s: invalid -reclen [%s]\n    => the most data bytes of an MCS record: 1 to 255",
                                  kTool, value.c_str()));
  return bytes;
}

}  // namespace

// Returns 0 only when readCheckOption does not know the word either. A later mode word replaces an
// earlier one, but the settings read for the earlier mode stay as they were.
int optionCallback(tf::ArgCursor& args) {
  RunSettings& settings = runSettings();
  std::string word = args.current().substr(1);
  if (const ModeEntry* entry = findModeByWord(word)) {
    const Mode mode = entry->mode;
    settings.mode = mode;
    if (mode == Mode::RotateBytes) {
      std::int32_t n = tf::parseDecimal(requireArg(args, "%s: specify bit rotation number (0 to 7)"));
      // Brings any count into 0 to 7, also a negative one, whose % result is negative in C++: 11
      // gives 3, and -3 gives (-3 + 8) % 8 = 5.
      settings.rotateBits = ((n % 8) + 8) % 8;
    } else if (mode == Mode::RandomMcs) {
      settings.randomKbits = tf::parseDecimal(requireArg(args, "%s: specify random MCS file size in Kbits"));
    } else if (mode == Mode::Count01) {
      const std::string& kind = requireArg(args, "%s: specify DATA or CFG");
      if (is(kind, "data")) settings.mcsIsData = 1;
      else if (is(kind, "cfg")) settings.mcsIsData = 0;
      else argumentError("%s: specify MCS contents as DATA or CFG");
    } else if (mode == Mode::AddRWinfo) {
      std::int32_t n = tf::parseDecimal(requireArg(args, "%s: specify 2 (KVR02M) or 4 (KVR04M)"));
      if (n == 2) {
        settings.promRows = 512;
      } else {
        // Any number but 2 selects 1024 rows; only one that is not 4 also gets the console note.
        if (n != 4) std::fputs(tf::strFormat("%s: will default to KVR04M\n", kTool).c_str(), tf::runContext().console);
        settings.promRows = 1024;
      }
    } else if (mode == Mode::Swap) {
      const std::optional<SwapUnit> unit = parseSwapUnit(requireArg(args, "%s: specify -swap 2, 4 or nibble"));
      if (!unit) argumentError("%s: specify -swap 2, 4 or nibble");
      settings.swapWidth = static_cast<std::int32_t>(*unit);
    }
  } else if (is(word, "readrange")) {
    const std::string& count = requireArg(args, "%s: specify number (decimal) of bytes to convert to ASCII");
    settings.readCount = tf::parseDecimal(count);
    const std::string& start = requireArg(args, "%s: specify starting decimal addr of byte to convert to ASCII");
    settings.readStart = tf::parseDecimal(start);
    // The words are kept as well as the decimal values because -info reads them again and accepts
    // 0xNNNN there.
    settings.readRangeWords[0] = count;
    settings.readRangeWords[1] = start;
  } else if (is(word, "s")) {
    readSizes(args, settings.promSizes);
  } else if (is(word, "segaddr")) {
    readSegmentAddresses(args, settings.segAddrs, settings.segAddrWords);
  } else if (is(word, "nochecksumtest")) {
    settings.checksumTest = 0;
  } else if (is(word, "noaddrgapwarning")) {
    settings.addrGapWarning = 0;
  } else if (is(word, "signed")) {
    settings.signedValues = 1;
  } else if (is(word, "usedataaddr")) {
    settings.useDataAddr = 1;
  } else if (is(word, "padff")) {
    settings.padFF = 1;
  } else if (is(word, "reclen")) {
    settings.recordBytes = readRecordBytes(args);
  } else if (!readCheckOption(word, args, settings)) {
    return 0;
  }
  return 1;
}

// On a return of 0, value is left untouched. A sign and 0x exclude each other: "-0x10" stops at
// the 'x' and is refused, as are "", "-" and "0x".
int parseNumber(const std::string& text, std::int32_t& value) {
  std::size_t i = 0;
  int base = 10;
  bool negative = false;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    i = 2;
  } else if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
  }
  if (i >= text.size()) return 0;
  std::int64_t magnitude = 0;
  constexpr std::int64_t kCap = std::int64_t{1} << 32;
  for (; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int digit;
    if (std::isdigit(c)) digit = c - '0';
    else if (base == 16 && std::isxdigit(c)) digit = std::tolower(c) - 'a' + 10;
    else return 0;
    magnitude = magnitude * base + digit;
    // Saturating at 2^32 keeps the next multiplication by 16 well inside 64 bits however long the
    // word is, and still lies beyond both 32-bit limits. So 0xFFFFFFFF and longer values all end
    // as 2147483647.
    if (magnitude > kCap) magnitude = kCap;
  }
  std::int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > std::numeric_limits<std::int32_t>::max()) signedValue = std::numeric_limits<std::int32_t>::max();
  if (signedValue < std::numeric_limits<std::int32_t>::min()) signedValue = std::numeric_limits<std::int32_t>::min();
  value = static_cast<std::int32_t>(signedValue);
  return 1;
}

}  // namespace promwork
