// promwork's modes: the option word that selects each and the operation it
// runs, in one table read by the option reader and the dispatcher.
#pragma once

#include <span>
#include <string>

#include "common/channel.h"
#include "promwork/settings.h"

namespace promwork {

/// What the dispatcher hands an operation.
struct Operands {
  tf::ChannelList& inputs;
  tf::ChannelPtr& output;
  const RunSettings& settings;

  /// The first input, or nullptr when there is none.
  tf::Channel* input() const { return inputs.empty() ? nullptr : inputs.front().get(); }
};

/// An operation's result that ends the run with exit status 2.
inline constexpr int kFoundDifferences = 2;

struct ModeEntry {
  Mode mode;
  const char* word;  ///< the option word without its '-'
  /// Runs the operation; 0 means it failed (only combining and the
  /// read-write format image report it), kFoundDifferences that its report
  /// is complete and found differences or damage (the checks).
  int (*run)(const Operands& operands);
  /// Whether the operation writes new MCS records, of mcsRecordBytes()
  /// bytes at most (-reclen); the others say -reclen has no effect.
  bool writesRecords = false;
  /// What the operation writes to its output: text lines, or raw bytes
  /// that reach the file exactly as written.
  tf::Content output = tf::Content::Text;
};

/// Every mode, in the order of Mode.
std::span<const ModeEntry> modeTable();

/// The mode whose option word is `word` (any case), or nullptr.
const ModeEntry* findModeByWord(const std::string& word);

/// The entry of `mode`, or nullptr.
const ModeEntry* findMode(Mode mode);

}  // namespace promwork
