// The -compare operation: two MCS images compared by content.
#pragma once

#include <string>
#include <vector>

#include "common/channel.h"
#include "promwork/check/diff.h"

namespace promwork {

struct CompareOptions {
  bool json = false;
  bool padFF = false;         ///< a byte one file lacks counts as 0xFF
  bool testChecksums = true;  ///< a checksum error stops the run
};

/// The report of a comparison, text (after `heading`, the lines naming the
/// files) or one JSON document.
std::string differencesText(const std::string& heading, const DiffCollector& diff);
std::string differencesJson(const DiffCollector& diff);

/// Compares the two inputs; returns kFoundDifferences when they differ, else 1.
int compareInputs(tf::ChannelList& inputs, tf::Channel& output, const CompareOptions& options);

}  // namespace promwork
