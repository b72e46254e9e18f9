// In-process runs of framework pieces: the run context reset for a tool
// profile, the console and answers pointed at temporary files.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "common/channel.h"
#include "common/run_context.h"
#include "e2e.h"

namespace inproc {

class Session {
 public:
  explicit Session(const tf::ToolProfile& tool, const std::string& answers = "");
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  /// Everything written to the console so far.
  std::string console() const;
  /// Everything written to the report stream (standard output) so far.
  std::string reports() const;

  /// A channel opened for reading on a temporary file holding `content`.
  tf::ChannelPtr inputChannel(const std::string& content, const std::string& name = "in.txt");
  /// A channel opened for writing on a temporary file; its text is read by outputText().
  tf::ChannelPtr outputChannel(const std::string& name = "out.txt");
  std::string outputText(tf::Channel& channel) const;

  /// Runs `body`; returns the status of the RunStop it threw, or -1.
  int stopStatus(const std::function<void()>& body);

  const e2e::TempDir& dir() const { return dir_; }

 private:
  e2e::TempDir dir_;
  std::FILE* console_;
  std::FILE* reports_;
  std::FILE* answers_;
};

}  // namespace inproc
