#include "common/channel.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "common/format.h"
#include "common/messages.h"
#include "common/platform.h"
#include "common/run_context.h"

namespace tf {

namespace {

constexpr std::size_t kReadBuffer = 256 * 1024;
constexpr std::size_t kWriteBuffer = 64 * 1024;
constexpr std::size_t kLineBlock = 64 * 1024;

}  // namespace

Channel::Channel(std::string name) : path(std::move(name)) {}

Channel::~Channel() { close(); }

void Channel::attach(std::FILE* stream) {
  close();
  stream_ = stream;
  crlf_ = false;
  pos_ = end_ = 0;
  sourceDone_ = false;
  eof_ = false;
  if (stream_ == nullptr) return;
  // The stream's own buffer, so that writes leave in blocks of its size: a
  // library that is given no buffer may pick one of a single page.
  if (!streamBuf_) streamBuf_ = std::make_unique_for_overwrite<char[]>(kWriteBuffer);
  std::setvbuf(stream_, streamBuf_.get(), _IOFBF, kWriteBuffer);
}

int Channel::close() {
  if (stream_ == nullptr) return 0;
  bool failed = std::ferror(stream_) != 0;
  int result = std::fclose(stream_);
  stream_ = nullptr;
  pos_ = end_ = 0;
  buf_.reset();  // the read block goes with the file: many channels stay open only one at a time
  return failed ? EOF : result;
}

// The text between two line feeds is copied into a block with "\r\n" for
// each line feed, and the block goes to the stream whole (an unbuffered
// stream too); a stretch longer than the block goes straight through.
void Channel::writeCrLf(const char* data, std::size_t n) {
  if (!lineBlock_) lineBlock_ = std::make_unique_for_overwrite<char[]>(kLineBlock);
  char* const block = lineBlock_.get();
  std::size_t used = 0;
  const char* const end = data + n;
  while (data < end) {
    const char* feed = static_cast<const char*>(std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
    std::size_t length = static_cast<std::size_t>((feed != nullptr ? feed : end) - data);
    if (kLineBlock - used < length + 2) {
      writeUnlocked(block, used, stream_);
      used = 0;
      if (length + 2 > kLineBlock) {
        writeUnlocked(data, length, stream_);
        data += length;
        length = 0;
      }
    }
    std::memcpy(block + used, data, length);
    used += length;
    data += length;
    if (feed != nullptr) {
      block[used++] = '\r';
      block[used++] = '\n';
      ++data;
    }
  }
  if (used > 0) writeUnlocked(block, used, stream_);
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
        stopOnFileError(FileProblem::Other, strFormat("cannot read [%s]: %s", path.c_str(), std::strerror(err)));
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

const char* Channel::peekSlow(std::size_t want, std::size_t& avail) {
  if (end_ - pos_ < want) fill(want);
  avail = end_ - pos_;
  return buf_ ? buf_.get() + pos_ : "";
}

ChannelPtr makeChannel(const std::string& path) {
  auto channel = std::make_unique<Channel>(path);
  resetChannel(*channel);
  return channel;
}

void resetChannel(Channel& channel) { channel.reading_ = Channel::ReadingState{}; }

int closeChannel(Channel& channel) { return channel.close(); }

void closeOrStop(Channel& channel) {
  if (closeChannel(channel) != 0)
    stopOnFileError(FileProblem::Other, strFormat("cannot write [%s]", channel.path.c_str()));
}

void closeOrStop(ChannelPtr& place) {
  if (closeChannel(*place) == 0) return;
  std::string path = place->path;
  place.reset();
  stopOnFileError(FileProblem::Other, strFormat("cannot write [%s]", path.c_str()));
}

void reopenChannel(Channel& channel, const char* mode) {
  closeChannel(channel);
  resetChannel(channel);
  channel.open(mode);
}

void releaseChannelList(ChannelList& list) { list.clear(); }

namespace {

[[noreturn]] void cannotOpen(const std::string& path) { stopOnFileError(FileProblem::CannotOpen, path); }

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

// Every input is read as raw bytes, so the readers see the same bytes on
// every platform (they take LF and CR LF line ends alike). Outputs are text
// unless the mode word ends in 'b'. The lines of a text output end as the
// platform's do, unless the run asks for LF or CR LF: then the file is opened
// for bytes and Channel::write makes the line ends.
constexpr const char* kReadBytes = "rb";
constexpr const char* kWriteText = "wt";
constexpr const char* kWriteBytes = "wb";
constexpr const char* kAppendText = "at";
constexpr const char* kAppendBytes = "ab";

// A stream, and whether it is a text output.
struct Opened {
  std::FILE* stream;
  bool text;
};

// The system mode of a text output: `platformMode`, or its byte form when
// the run chose a line end.
const char* textMode(const char* platformMode) {
  if (runContext().lineEnd == LineEnd::Platform) return platformMode;
  return platformMode == kAppendText ? kAppendBytes : kWriteBytes;
}

Opened openStream(const std::string& path, std::string& mode) {
  const ToolProfile& tool = profile();
  char first = mode.empty() ? '\0' : mode[0];
  bool binary = mode == "ab" || mode == "cb" || mode == "rb" || mode == "tb" || mode == "wb";
  switch (first) {
    case 'r': return {openOrStop(path, kReadBytes), false};
    case 'w':
      if (binary) return {openOrStop(path, kWriteBytes), false};
      if (tool.layout == LayoutStyle::Bits) return {openOrStop(path, textMode(kWriteText)), true};
      break;
    case 'a': return {openOrStop(path, binary ? kWriteBytes : textMode(kWriteText)), !binary};
    case 'c':
      if (fileExists(path)) {
        if (askUser(fillPattern(tool.overwritePrompt, path).c_str(), "OE") == 'E') throw RunStop{1};
      }
      mode.assign(1, 'w');
      return {openOrStop(path, binary ? kWriteBytes : textMode(kWriteText)), !binary};
    case 't': return {std::fopen(path.c_str(), kReadBytes), false};
    case '+': return {std::fopen(path.c_str(), textMode(kAppendText)), true};
    case '@': return {openOrStop(path, textMode(kAppendText)), true};
    default: break;
  }
  if (tool.layout == LayoutStyle::Bits) {
    reportError(strFormat("Unknown fopen() mode [%s]", mode.c_str()));
  }
  // The other tool reads with any other word and stays silent on failure.
  return {std::fopen(path.c_str(), kReadBytes), false};
}

}  // namespace

std::FILE* openChannel(const std::string& path, std::string& mode) { return openStream(path, mode).stream; }

std::FILE* openChannel(const std::string& path, const char* mode) {
  std::string word(mode);
  return openChannel(path, word);
}

void Channel::open(const char* mode) {
  std::string word(mode);
  const Opened opened = openStream(path, word);
  attach(opened.stream);
  crlf_ = opened.text && runContext().lineEnd == LineEnd::CrLf;
}

int askUser(const char* prompt, const char* answers) {
  RunContext& ctx = runContext();
  if (answers == nullptr && ctx.helpShowing) return '\n';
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

namespace {

std::string fileMessage(FileProblem problem, const std::string& text) {
  const char* name = profile().name;
  switch (problem) {
    case FileProblem::MissingName: return strFormat("missing [%s] filename", text.c_str());
    case FileProblem::CannotOpen: return strFormat("(%s) cannot open [%s]", name, text.c_str());
    case FileProblem::Other: break;
  }
  return strFormat("(%s) %s", name, text.c_str());
}

}  // namespace

// These reports concern no channel, so they carry no location.
void stopOnFileError(FileProblem problem, const std::string& text) { reportError(fileMessage(problem, text)); }

void warnFile(FileProblem problem, const std::string& text) { reportWarning(fileMessage(problem, text)); }

bool sameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  return sameFileIdentity(a, b);
}

}  // namespace tf
