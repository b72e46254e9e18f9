// --help and --version, which every tool answers the same way.
#pragma once

#include <string>

namespace tf {

/// Answers --help (the usage text on standard output, without pauses) and
/// --version (the banner's version line); either ends the run with status 0.
/// `option` is the folded word without its first dash. Returns for any other
/// word.
void answerHelpOrVersion(const std::string& option);

/// The usage line and the tool's option list (the usage screen after its
/// banner and reason line).
void printUsageText();

}  // namespace tf
