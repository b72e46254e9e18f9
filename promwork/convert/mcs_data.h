// The data bytes of an MCS file a record at a time.
#pragma once

#include <cstdint>

#include "common/channel.h"
#include "promwork/mcs/record.h"

namespace promwork {

/// Hands out the data bytes of an MCS file in the order and with the stops
/// of the byte stream (getMcsByte), a whole data record at a time: data
/// records with at least one byte, up to the end-of-file record or the end
/// of the input; other records are passed over.
class McsDataRecords {
 public:
  explicit McsDataRecords(tf::Channel& input) : input_(input) {}

  /// Reads on to the next data record; false at the end of the data.
  bool next();
  const std::uint8_t* data() const { return record_.data.data(); }
  std::int32_t count() const { return record_.count; }

 private:
  tf::Channel& input_;
  McsRecord record_;
  bool done_ = false;
};

}  // namespace promwork
