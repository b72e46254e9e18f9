// Character readers and the tokenizer that work on an input channel.
#pragma once

#include <cstdint>
#include <string>

#include "common/channel.h"

namespace tf {

/// C-locale character classes, as table lookups.
bool isSpaceChar(int c);
bool isPunctChar(int c);

/// Reads one character, skipping white space when asked; stops the run
/// with "EOF" when called after the end was read.
int readFileChar(Channel& channel, int skipSpace);

/// Reads the next character into channel.ch, keeping the line number and
/// honouring one pushed-back character; the end of the file reads as one
/// blank, a further read stops the run with "EOF_dp".
void getDPChar(Channel& channel, int skipSpace);

/// Reads through the end of the current line.
void skipLine(Channel& channel);

/// At a punctuation character: skips a comment (the comment character
/// doubled, to the end of the line). Returns 1 when one was skipped.
int skipComment(Channel& channel);

/// Reads the rest of a number token whose first digit was read.
void xParseNumData(Channel& channel, int first);

/// Reads the next token into text, token and tokenKind. Mode 3 delivers
/// white space; any other mode skips white space and comments.
void xParseData(Channel& channel, int mode);

/// Copies `source` into `destination` when present.
void xStrCopy(std::string& destination, const char* source);

}  // namespace tf
