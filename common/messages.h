// Console and log messages, error reports and the error stop.
#pragma once

#include <string_view>

namespace tf {

class Channel;

/// Layouts of msgPrint for a tool that reads them as bits (promwork): 1 leaves
/// the text out, 2 starts with '\r' and pads the text to the console width,
/// 4 puts a newline before, 8 a '\r' after and 16 a newline after.
inline constexpr int kText = 0;                 ///< the text alone
inline constexpr int kProgress = 2;             ///< '\r', the padded text
inline constexpr int kBlankBefore = 4;          ///< newline, text
inline constexpr int kLine = 16;                ///< text, newline
inline constexpr int kProgressThenLine = 18;    ///< '\r', the padded text, newline
inline constexpr int kBlankAround = 20;         ///< newline, text, newline
inline constexpr int kProgressReturnLine = 26;  ///< '\r', the padded text, '\r', newline

/// Layout codes of msgPrint for a tool that reads one code (cfgpeek).
inline constexpr int kCodeBlankBefore = 11;    ///< newline, text
inline constexpr int kCodeLine = 12;           ///< text, newline
inline constexpr int kCodeBlankAround = 13;    ///< newline, text, newline
inline constexpr int kCodeEraseThenLine = 14;  ///< console line erased, text, newline
inline constexpr int kCodeEraseBefore = 15;    ///< console line erased, text
inline constexpr int kCodeEraseAfter = 16;     ///< text, console line erased

/// Where a message goes.
enum class To { Console = 1, Log = 2, Both = 3 };

/// The report levels; the tool's profile gives each its number.
enum class Level { Note, Warning, Error };

/// Writes one finished message (never used as a format) to the console
/// and/or the log with the tool's layout rules.
void msgPrint(std::string_view text, int layout, To to);

/// Reports at the tool's level number `level`; a report at the tool's error
/// level stops the run (throws RunStop) after the report.
void errPrint(int level, std::string_view text, int withLocation, Channel* channel);

/// The tool's number for `level`.
int levelNumber(Level level);

/// Shorthands for the tool's warning and error levels.
void reportWarning(std::string_view text, Channel* channel = nullptr, int withLocation = 0);
[[noreturn]] void reportError(std::string_view text, Channel* channel = nullptr, int withLocation = 0);

/// Stops the run with the tool's null report when `pointer` is null.
void checkNull(const void* pointer, const char* label, Channel* channel = nullptr);

}  // namespace tf
