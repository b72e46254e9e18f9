// A named file with its open stream and the reading state the character
// readers keep for it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform.h"

namespace tf {

/// What an output holds, as the operation that writes it declares.
enum class Content {
  Text,   ///< lines: opened in text mode ("w"), so they end as the platform's lines do
  Bytes,  ///< raw bytes: opened in binary mode ("wb") and written exactly as given
          ///< on every platform; no line-end rule of any kind applies to them
};

/// Token kinds delivered by the tokenizer.
enum TokenKind : int { kNumber = 0, kWord = 1, kPunct = 2, kSpace = 3, kOther = 4 };

/// How the lines of the text a run writes end (-crlf, -lf).
enum class LineEnd {
  Platform,  ///< as the platform's text files do: LF, or CR LF from the C runtime on Windows
  Lf,
  CrLf,
};

class Channel {
 public:
  explicit Channel(std::string path);
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  std::string path;
  int commentChar = '-';  ///< doubled, opens a comment

  // The reading state. Only the character reader (common/charinput.cpp)
  // changes it; everyone else reads it here.
  const std::string& text() const { return reading_.text; }    ///< current token exactly as read
  const std::string& token() const { return reading_.token; }  ///< the token, lower-cased for words
  std::int32_t line() const { return reading_.line; }          ///< 1 plus the line feeds read so far
  int tokenKind() const { return reading_.tokenKind; }
  int ch() const { return reading_.ch; }                       ///< current character
  bool pushedBack() const { return reading_.charTaken == 0; }  ///< ch() is read again next

  /// Takes ownership of an open stream (closing any earlier one) and starts
  /// reading it from its current position.
  void attach(std::FILE* stream);
  /// Opens the channel's file with `mode` (see openChannel) and attaches it.
  /// A text output writes each '\n' as the run's line end asks; a binary
  /// output (a mode word ending in 'b', such as "wb") and an input never
  /// have their bytes changed.
  void open(const char* mode);
  std::FILE* stream() const { return stream_; }
  bool isOpen() const { return stream_ != nullptr; }

  /// Closes the stream; returns the close result, 0 when nothing was open.
  /// A stream with a pending write error counts as a failed close.
  int close();

  /// Next byte 0-255, or EOF once the end has been read (which sets eof()).
  int getc() {
    if (pos_ < end_) return static_cast<unsigned char>(buf_[pos_++]);
    return refill();
  }
  /// True once a read has hit the end of the stream (like feof).
  bool eof() const { return eof_; }

  /// Makes at least `want` unread bytes contiguous when the file still holds
  /// them; returns a pointer to the unread bytes and their number in `avail`.
  /// Never sets eof().
  const char* peek(std::size_t want, std::size_t& avail) {
    if (want == 0 || end_ - pos_ < want) return peekSlow(want, avail);
    avail = end_ - pos_;
    return buf_.get() + pos_;
  }
  /// Consumes `n` bytes of what peek() returned.
  void skip(std::size_t n) { pos_ += n; }

  /// Writes bytes to the stream (no-op when closed); a text output opened
  /// for CR LF line ends writes each '\n' as "\r\n".
  void write(const char* data, std::size_t n) {
    if (stream_ == nullptr) return;
    if (crlf_) writeCrLf(data, n);
    else writeUnlocked(data, n, stream_);
  }
  void write(std::string_view s) { write(s.data(), s.size()); }

  /// What the character reader keeps for the channel.
  struct ReadingState {
    std::string text;
    std::string token;
    std::int32_t line = 1;
    int tokenKind = kSpace;
    int ch = ' ';
    int charTaken = 1;  ///< 0: `ch` is pushed back
  };

 private:
  friend class CharReader;  // common/charinput.{h,cpp}, the one writer of reading_
  friend void resetChannel(Channel& channel);

  int refill();
  const char* peekSlow(std::size_t want, std::size_t& avail);
  bool fill(std::size_t want);
  void writeCrLf(const char* data, std::size_t n);

  ReadingState reading_;
  std::FILE* stream_ = nullptr;
  std::unique_ptr<char[]> buf_;
  std::unique_ptr<char[]> streamBuf_;  // the stream's buffer; outlives it
  std::unique_ptr<char[]> lineBlock_;  // text with its line ends made CR LF, on its way to the stream
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool sourceDone_ = false;
  bool eof_ = false;
  bool crlf_ = false;  // each '\n' written goes out as "\r\n"
};

using ChannelPtr = std::unique_ptr<Channel>;
/// Input channels in command-line order.
using ChannelList = std::vector<ChannelPtr>;

/// Makes a channel for `path` with a fresh reading state.
ChannelPtr makeChannel(const std::string& path);

/// Resets the whole reading state: text and token empty, line 1, token
/// kind white space, ch a blank, nothing pushed back.
void resetChannel(Channel& channel);
int closeChannel(Channel& channel);
/// Closes the channel; a failed close (a write that never reached the file)
/// stops the run with "cannot write".
void closeOrStop(Channel& channel);
/// The same for the channel in `place`, which is released before the report
/// when the close fails: for the log, so the report does not go to it.
void closeOrStop(ChannelPtr& place);
/// Closes, resets and opens the channel's file again with `mode`.
void reopenChannel(Channel& channel, const char* mode);
void releaseChannelList(ChannelList& list);

/// Opens `path` by the first character of `mode` (see the tool profile for
/// the words each tool uses); a word ending in 'b' opens a binary output.
/// May ask before overwriting; a word starting with 'c' is changed to "w" in
/// place. Returns nullptr only for the test modes; other failures stop the
/// run. A text output whose lines must end as the run asks is opened through
/// Channel::open, which knows the line end of the stream.
std::FILE* openChannel(const std::string& path, std::string& mode);
std::FILE* openChannel(const std::string& path, const char* mode);

/// Shows a prompt on the console and reads one answer line from the answer
/// stream. `answers` lists the accepted upper-case letters, or nullptr for a
/// pause. At the end of the answers an 'E' is taken (or the pause ends).
int askUser(const char* prompt, const char* answers);

/// What a file report is about.
enum class FileProblem {
  MissingName,  ///< "missing [text] filename"
  CannotOpen,   ///< "(tool) cannot open [text]"
  Other,        ///< "(tool) text"
};

/// Reports a file problem as an error (no location) and stops the run.
[[noreturn]] void stopOnFileError(FileProblem problem, const std::string& text);

/// Reports a file problem as a warning (no location); the run goes on.
void warnFile(FileProblem problem, const std::string& text);

/// True when both names refer to the same file: the same spelling, or the
/// same device and inode when both exist.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace tf
