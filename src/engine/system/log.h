// The engine's log and its diagnostics hook.
//
// logMessage keeps "HH:MM:SS: text" lines in an 8 KiB memory buffer (only
// the first 8192 bytes are kept). debugTrace receives scene, resource and
// script diagnostics; it discards them unless a sink is installed or the
// environment variable GLINT_TRACE is 1, in which case each line goes to
// standard error.
#pragma once

#include <cstddef>
#include <string>

namespace glint {

void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Whether debugTrace lines go anywhere: diagnostics that cost work to
// compose ask first.
bool traceWanted();
// A diagnostic about a place in a game file: the line begins with
// "PATH:LINE: ", which glint check and editors read as the place (nothing
// when the path is empty).
void debugTraceAt(const char* path, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

// From now on every log line also goes to the file at path, the lines of
// the memory log first, so that a player's log outlives the run whatever
// its length (the memory log keeps only its first kMemoryLogSize bytes).
// The file of the run before is kept as path + ".old". Lines past
// kLogFileSize are left out. False when the file cannot be made.
bool logToFile(const std::string& path);
// The player's log file in the per-user folder.
constexpr const char* kPlayerLogName = "glint.log";

// The memory log as written so far.
std::string memoryLog();
// Writes the memory log to standard error, as a run ends. In a page every
// line went to the browser's console as it was made, so nothing more is
// written there.
void printMemoryLog();
void clearMemoryLog();

// Where debugTrace lines go: one call per line, without a line end.
using TraceSink = void (*)(const char* line, void* user);
void setTraceSink(TraceSink sink, void* user);
// Installs the standard-error sink (what GLINT_TRACE=1 selects).
void traceToStandardError();

// Builds one log line "HH:MM:SS: message\n" into line; returns its length.
size_t formatLogLine(char* line, size_t capacity, int hours, int minutes, int seconds, const char* message);

// Size of the memory log; lines past it are dropped.
constexpr std::size_t kMemoryLogSize = 8192;
// Size of the log file; lines past it are dropped.
constexpr std::size_t kLogFileSize = 1u << 20;

} // namespace glint
