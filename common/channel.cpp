#include "common/channel.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "common/format.h"
#include "common/help.h"
#include "common/messages.h"
#include "common/platform.h"
#include "common/run_context.h"

namespace tf {

namespace {

constexpr std::size_t kReadBuffer = 64 * 1024;
constexpr std::size_t kWriteBuffer = 64 * 1024;

}  // namespace

Channel::Channel(std::string name) : path(std::move(name)) {}

Channel::~Channel() { close(); }

void Channel::attach(std::FILE* stream) {
  close();
  stream_ = stream;
  pos_ = end_ = 0;
  sourceDone_ = false;
  eof_ = false;
  if (stream_ != nullptr) std::setvbuf(stream_, nullptr, _IOFBF, kWriteBuffer);
}

int Channel::close() {
  if (stream_ == nullptr) return 0;
  bool failed = std::ferror(stream_) != 0;
  int result = std::fclose(stream_);
  stream_ = nullptr;
  pos_ = end_ = 0;
  return failed ? EOF : result;
}

bool Channel::fill(std::size_t want) {
  if (stream_ == nullptr || sourceDone_) return false;
  if (!buf_) buf_.reset(new char[kReadBuffer]);  // no need to zero it
  if (want > kReadBuffer) want = kReadBuffer;
  if (pos_ > 0) {
    std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  bool grew = false;
  while (end_ < want) {
    std::size_t n = std::fread(buf_.get() + end_, 1, kReadBuffer - end_, stream_);
    if (n == 0) {
      sourceDone_ = true;
      if (std::ferror(stream_)) {
        int err = errno;
        fileError(2, 1,
                  strFormat("cannot read [%s]: %s", path.c_str(), std::strerror(err)));
      }
      break;
    }
    end_ += n;
    grew = true;
  }
  return grew;
}

int Channel::refill() {
  if (stream_ != nullptr && fill(1)) return static_cast<unsigned char>(buf_[pos_++]);
  eof_ = true;
  return EOF;
}

const char* Channel::peek(std::size_t want, std::size_t& avail) {
  if (end_ - pos_ < want) fill(want);
  avail = end_ - pos_;
  return buf_ ? buf_.get() + pos_ : "";
}

ChannelPtr makeChannel(const std::string& path) {
  auto channel = std::make_unique<Channel>(path);
  resetChannel(*channel);
  return channel;
}

void resetChannel(Channel& channel) {
  channel.text.clear();
  channel.token.clear();
  channel.line = 1;
  channel.ch = ' ';
  channel.charTaken = 1;
}

int closeChannel(Channel& channel) { return channel.close(); }

void reopenChannel(Channel& channel, const char* mode) {
  closeChannel(channel);
  resetChannel(channel);
  channel.attach(openChannel(channel.path, mode));
}

void releaseChannelList(ChannelList& list) { list.clear(); }

namespace {

[[noreturn]] void cannotOpen(const std::string& path) {
  fileError(1, 1, path);
  throw RunStop{1};
}

bool fileExists(const std::string& path) {
  std::FILE* probe = std::fopen(path.c_str(), "r");
  if (probe == nullptr) return false;
  std::fclose(probe);
  return true;
}

std::FILE* openOrStop(const std::string& path, const char* systemMode) {
  std::FILE* stream = std::fopen(path.c_str(), systemMode);
  if (stream == nullptr) cannotOpen(path);
  return stream;
}

}  // namespace

// Every input is read as raw bytes, so the readers see the same bytes on
// every platform (they take LF and CR LF line ends alike). Outputs are text
// unless the mode word ends in 'b': their lines end as the platform's do.
constexpr const char* kReadBytes = "rb";
constexpr const char* kWriteText = "wt";
constexpr const char* kWriteBytes = "wb";
constexpr const char* kAppendText = "at";

std::FILE* openChannel(const std::string& path, std::string& mode) {
  const ToolProfile& tool = profile();
  char first = mode.empty() ? '\0' : mode[0];
  bool binary = mode == "ab" || mode == "cb" || mode == "rb" || mode == "tb";
  switch (first) {
    case 'r':
      return openOrStop(path, kReadBytes);
    case 'w':
      if (tool.layout == LayoutStyle::Bits) return openOrStop(path, kWriteText);
      break;
    case 'a':
      return openOrStop(path, binary ? kWriteBytes : kWriteText);
    case 'c':
      if (fileExists(path)) {
        if (askUser(fillPattern(tool.overwritePrompt, path).c_str(), "OE") == 'E')
          throw RunStop{1};
      }
      mode.assign(1, 'w');
      return openOrStop(path, binary ? kWriteBytes : kWriteText);
    case 't':
      return std::fopen(path.c_str(), kReadBytes);
    case '+':
      return std::fopen(path.c_str(), kAppendText);
    case '@':
      return openOrStop(path, kAppendText);
    default:
      break;
  }
  if (tool.layout == LayoutStyle::Bits) {
    reportError(strFormat("Unknown fopen() mode [%s]", mode.c_str()));
  }
  // The other tool reads with any other word and stays silent on failure.
  return std::fopen(path.c_str(), kReadBytes);
}

std::FILE* openChannel(const std::string& path, const char* mode) {
  std::string word(mode);
  return openChannel(path, word);
}

int askUser(const char* prompt, const char* answers) {
  if (answers == nullptr && usagePausesOff()) return '\n';
  RunContext& ctx = runContext();
  std::fputc('\n', ctx.console);
  for (;;) {
    std::fputs(prompt, ctx.console);
    std::fflush(ctx.console);
    int c = std::fgetc(ctx.answers);
    if (c == EOF) return answers != nullptr ? 'E' : '\n';
    c = std::toupper(c);
    if (answers == nullptr && c == '\n') return c;
    if (c != '\n') {
      int rest;
      do rest = std::fgetc(ctx.answers);
      while (rest != '\n' && rest != EOF);
    }
    if (answers == nullptr) return c;
    if (c != '\0' && std::strchr(answers, c) != nullptr) return c;
  }
}

void fileError(int kind, int isError, const std::string& text) {
  const char* name = profile().name;
  std::string message;
  if (kind == 0) message = strFormat("missing [%s] filename", text.c_str());
  else if (kind == 1) message = strFormat("(%s) cannot open [%s]", name, text.c_str());
  else message = strFormat("(%s) %s", name, text.c_str());
  // These reports concern no channel, so they carry no location.
  errPrint(isError == 1 ? profile().errorLevel : profile().warningLevel, message, 0, nullptr);
}

bool sameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  return sameFileIdentity(a, b);
}

}  // namespace tf
