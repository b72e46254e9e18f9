// Console and log messages, error reports and the error stop.
#pragma once

#include <string_view>

namespace tf {

class Channel;

/// Writes one finished message (never used as a format) to the console
/// and/or the log with the tool's layout rules.
void msgPrint(std::string_view text, int layout, int toConsole, int toLog);

/// Reports a warning or an error; an error of the tool's error level stops
/// the run (throws RunStop) after the report.
void errPrint(int level, std::string_view text, int withLocation, Channel* channel);

/// Shorthands for the tool's warning and error levels.
void reportWarning(std::string_view text, Channel* channel = nullptr, int withLocation = 0);
[[noreturn]] void reportError(std::string_view text, Channel* channel = nullptr,
                              int withLocation = 0);

/// Stops the run with the tool's null report when `pointer` is null.
void checkNull(const void* pointer, const char* label, Channel* channel = nullptr);

}  // namespace tf
