// The -info operation: the layout of every input MCS file as a report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/channel.h"
#include "promwork/check/image_reader.h"
#include "promwork/check/layout.h"

namespace promwork {

struct InfoOptions {
  bool json = false;
  bool testChecksums = true;  ///< list checksum errors (and end with status 2)
  std::optional<ReadWindow> window;
  std::optional<std::uint64_t> maxSize;
};

/// What -info reports about one file.
struct FileInfo {
  std::string name;
  RecordFacts facts;
  ImageLayout layout;
  std::vector<RecordOverlap> overlaps;
};

/// The reports of a run, text or one JSON document.
std::string infoText(const std::vector<FileInfo>& files);
std::string infoJson(const std::vector<FileInfo>& files);

/// Reports every input; returns 2 when a file has checksum errors, else 1.
int reportImageInfo(tf::ChannelList& inputs, tf::Channel& output, const InfoOptions& options);

}  // namespace promwork
