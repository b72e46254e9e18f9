/*
 * Gives a Channel its stream, its buffered reading and its close, and turns mode words into opened
 * files. Reads go through one block per channel: getc() and peek() take bytes from it, and fill()
 * tops it up once it runs short. attach() has to come before any read, and close() drops both the
 * stream and the block. Failures to open, read or write end as a file message built here, which
 * stops the run.
 */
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

}  // namespace

Channel::Channel(std::string name) : path(std::move(name)) {}

Channel::~Channel() { close(); }

// The write buffer is kept from one stream to the next, which is sound because close() has already
// ended the earlier stream that used it. setvbuf() must come before any other operation on the new
// stream.
void Channel::attach(std::FILE* stream) {
  close();
  stream_ = stream;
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
  // The error flag is read first because fclose() ends the stream, and its own result need not
  // tell of a write that failed earlier.
  bool failed = std::ferror(stream_) != 0;
  int result = std::fclose(stream_);
  stream_ = nullptr;
  pos_ = end_ = 0;
  buf_.reset();  // the read block goes with the file: many channels stay open only one at a time
  return failed ? EOF : result;
}

// Returns true when at least one byte was added, which may still be fewer than `want`. Unread
// bytes move to the front first, so pointers from an earlier peek() no longer hold: with pos_
// 262140 and end_ 262144, 4 bytes move and up to 262140 are read behind them.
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
    // The request is never for zero bytes, as end_ is below kReadBuffer here, so 0 means the end
    // or an error. sourceDone_ then keeps later calls off the stream.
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
  // Only a getc() that finds nothing sets this; a peek() that reaches the end leaves the last
  // bytes to be read first.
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

// Buffered bytes, the stream and commentChar stay as they are, so a reset alone does not go back
// to the start of the file.
void resetChannel(Channel& channel) { channel.reading_ = Channel::ReadingState{}; }

int closeChannel(Channel& channel) { return channel.close(); }

void closeOrStop(Channel& channel) {
  if (closeChannel(channel) != 0)
    stopOnFileError(FileProblem::Other, strFormat("cannot write [%s]", channel.path.c_str()));
}

void closeOrStop(ChannelPtr& place) {
  if (closeChannel(*place) == 0) return;
  // The path is copied because reset() destroys the channel that owns it.
  std::string path = place->path;
  place.reset();
  stopOnFileError(FileProblem::Other, strFormat("cannot write [%s]", path.c_str()));
}

void reopenChannel(Channel& channel, const char* mode) {
  // Closing comes before openChannel() so that text still buffered reaches the file before it is
  // opened again; attach() would close the old stream only afterwards.
  closeChannel(channel);
  resetChannel(channel);
  channel.attach(openChannel(channel.path, mode));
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
  // Worked out before 'c' rewrites the word, so "cb" still opens a binary output.
  bool binary = mode == "ab" || mode == "cb" || mode == "rb" || mode == "tb" || mode == "wb";
  switch (first) {
    case 'r': return openOrStop(path, kReadBytes);
    case 'w':
      if (tool.layout == LayoutStyle::Bits) return openOrStop(path, binary ? kWriteBytes : kWriteText);
      break;
    case 'a': return openOrStop(path, binary ? kWriteBytes : kWriteText);
    case 'c':
      if (fileExists(path)) {
        // askUser() also gives 'E' when the answers run out, so a run without input stops here and
        // leaves the existing file alone.
        if (askUser(fillPattern(tool.overwritePrompt, path).c_str(), "OE") == 'E') throw RunStop{1};
      }
      mode.assign(1, 'w');
      return openOrStop(path, binary ? kWriteBytes : kWriteText);
    case 't': return std::fopen(path.c_str(), kReadBytes);
    case '+': return std::fopen(path.c_str(), kAppendText);
    case '@': return openOrStop(path, kAppendText);
    default: break;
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
      // The rest of the line is dropped so that it cannot answer the next prompt: "overwrite"
      // counts as 'O' alone. An empty line has nothing left to drop and, where letters are
      // expected, brings the prompt again.
      int rest;
      do rest = std::fgetc(ctx.answers);
      while (rest != '\n' && rest != EOF);
    }
    if (answers == nullptr) return c;
    // strchr() also finds the terminating NUL, so a NUL byte must be ruled out first.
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
