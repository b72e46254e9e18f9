/*
 * Lets a test call framework code directly in its own process, with the console, report and answer
 * streams of the shared run context replaced by temporary files. The constructor installs them and
 * the destructor restores the standard ones. Since that context is shared, Sessions should not
 * overlap.
 */
#include "inprocess.h"

#include <sstream>

namespace inproc {

namespace {

std::string readStream(std::FILE* stream) {
  std::fflush(stream);
  // The write position serves as the text's length, which holds because the stream is left at its
  // end again below; later output then appends and the text can be read repeatedly.
  long end = std::ftell(stream);
  std::string text(static_cast<std::size_t>(end > 0 ? end : 0), '\0');
  std::rewind(stream);
  if (!text.empty()) text.resize(std::fread(text.data(), 1, text.size(), stream));
  std::fseek(stream, 0, SEEK_END);
  return text;
}

}  // namespace

Session::Session(const tf::ToolProfile& tool, const std::string& answers)
    : console_(std::tmpfile()), reports_(std::tmpfile()), answers_(std::tmpfile()) {
  tf::resetRunContext(tool);
  if (tool.hooks.resetSettings) tool.hooks.resetSettings();
  std::fputs(answers.c_str(), answers_);
  // Back to the start, so that reading begins with the first answer.
  std::rewind(answers_);
  tf::RunContext& ctx = tf::runContext();
  ctx.console = console_;
  ctx.reportOut = reports_;
  ctx.answers = answers_;
}

Session::~Session() {
  // Teardown runs while the temporary streams are still installed and open; they are closed only
  // once the context no longer points at them.
  tf::teardown();
  tf::RunContext& ctx = tf::runContext();
  ctx.console = stderr;
  ctx.reportOut = stdout;
  ctx.answers = stdin;
  std::fclose(console_);
  std::fclose(reports_);
  std::fclose(answers_);
}

std::string Session::console() const { return readStream(console_); }
std::string Session::reports() const { return readStream(reports_); }

tf::ChannelPtr Session::inputChannel(const std::string& content, const std::string& name) {
  dir_.write(name, content);
  tf::ChannelPtr channel = tf::makeChannel((dir_ / name).string());
  channel->attach(std::fopen(channel->path.c_str(), "rb"));
  return channel;
}

tf::ChannelPtr Session::outputChannel(const std::string& name) {
  tf::ChannelPtr channel = tf::makeChannel((dir_ / name).string());
  channel->attach(std::fopen(channel->path.c_str(), "wb"));
  return channel;
}

std::string Session::outputText(tf::Channel& channel) const {
  // The file is read through a second stream, which would miss text still buffered in an open
  // channel.
  if (channel.isOpen()) std::fflush(channel.stream());
  return e2e::readFile(channel.path);
}

int Session::stopStatus(const std::function<void()>& body) {
  try {
    // Only a RunStop is turned into a status; other exceptions pass through to the test.
    body();
  } catch (const tf::RunStop& stop) {
    return stop.status;
  }
  return -1;
}

}  // namespace inproc
