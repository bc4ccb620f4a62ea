#include "log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace glint {

namespace {

constexpr size_t kFormatSize = 2048;      // 2047 characters and the terminator
constexpr size_t kLineSize = kFormatSize + 11;

// The streaming and decoding threads log too; one lock keeps their lines whole.
std::mutex logLock;
char memoryBuffer[kMemoryLogSize];
size_t memoryFill = 0;

int logFile = -1; // with logLock
size_t logFileFill = 0;

std::mutex traceLock;
TraceSink traceSink = nullptr;
void* traceUser = nullptr;
bool traceChecked = false;

void writeToStandardError(const char* line, void*) {
    std::fprintf(stderr, "%s\n", line);
}

void appendToMemory(const char* line, size_t length) {
    size_t room = kMemoryLogSize - memoryFill;
    size_t count = length < room ? length : room;
    std::memcpy(memoryBuffer + memoryFill, line, count);
    memoryFill += count;
}

// With logLock held.
void appendToFile(const char* line, size_t length) {
    if (logFile < 0 || logFileFill + length > kLogFileSize)
        return;
    logFileFill += length;
    while (length > 0) {
        ssize_t written = ::write(logFile, line, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        line += written;
        length -= static_cast<size_t>(written);
    }
}

} // namespace

bool logToFile(const std::string& path) {
#ifdef __EMSCRIPTEN__
    // In a page every line goes to the browser's console as it is made.
    (void)path;
    return false;
#endif
    std::lock_guard<std::mutex> hold(logLock);
    if (logFile >= 0)
        ::close(logFile);
    std::rename(path.c_str(), (path + ".old").c_str());
    // The per-user folder is the player's; a link there is not followed.
    logFile = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    logFileFill = 0;
    appendToFile(memoryBuffer, memoryFill);
    return logFile >= 0;
}

size_t formatLogLine(char* line, size_t capacity, int hours, int minutes, int seconds, const char* message) {
    int length = std::snprintf(line, capacity, "%02d:%02d:%02d: %s\n", hours, minutes, seconds, message);
    if (length < 0)
        return 0;
    return static_cast<size_t>(length) < capacity ? static_cast<size_t>(length) : capacity - 1;
}

void logMessage(const char* format, ...) {
    char message[kFormatSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char line[kLineSize];
    size_t length = formatLogLine(line, sizeof line, local.tm_hour, local.tm_min, local.tm_sec, message);

    std::lock_guard<std::mutex> hold(logLock);
    appendToMemory(line, length);
    appendToFile(line, length);
#ifdef __EMSCRIPTEN__
    // A player's run in a page never ends to print the log: each line goes
    // to the browser's console as it is made.
    std::fwrite(line, 1, length, stderr);
#endif
}

void printMemoryLog() {
#ifndef __EMSCRIPTEN__
    std::fputs(memoryLog().c_str(), stderr);
#endif
}

std::string memoryLog() {
    std::lock_guard<std::mutex> hold(logLock);
    return std::string(memoryBuffer, memoryFill);
}

void clearMemoryLog() {
    std::lock_guard<std::mutex> hold(logLock);
    memoryFill = 0;
}

void setTraceSink(TraceSink sink, void* user) {
    std::lock_guard<std::mutex> hold(traceLock);
    traceSink = sink;
    traceUser = user;
    traceChecked = true;
}

void traceToStandardError() { setTraceSink(writeToStandardError, nullptr); }

namespace {

// With the trace lock held: whether any sink takes the lines.
bool sinkInstalled() {
    if (!traceChecked) {
        traceChecked = true;
        const char* wanted = std::getenv("GLINT_TRACE");
        if (wanted && !std::strcmp(wanted, "1"))
            traceSink = writeToStandardError;
    }
    return traceSink != nullptr;
}

void traceFormatted(const char* prefix, const char* format, va_list args) {
    char message[kFormatSize];
    int start = std::snprintf(message, sizeof message, "%s", prefix);
    if (start < 0 || static_cast<size_t>(start) >= sizeof message)
        start = 0;
    std::vsnprintf(message + start, sizeof message - static_cast<size_t>(start), format, args);
    // Callers sometimes end their text with a line break; the sink gets bare lines.
    size_t length = std::strlen(message);
    while (length > 0 && (message[length - 1] == '\n' || message[length - 1] == '\r'))
        message[--length] = 0;
    traceSink(message, traceUser);
}

} // namespace

bool traceWanted() {
    std::lock_guard<std::mutex> hold(traceLock);
    return sinkInstalled();
}

void debugTrace(const char* format, ...) {
    std::lock_guard<std::mutex> hold(traceLock);
    if (!sinkInstalled())
        return;
    va_list args;
    va_start(args, format);
    traceFormatted("", format, args);
    va_end(args);
}

void debugTraceAt(const char* path, int line, const char* format, ...) {
    std::lock_guard<std::mutex> hold(traceLock);
    if (!sinkInstalled())
        return;
    char place[kFormatSize / 2] = "";
    if (path && *path)
        std::snprintf(place, sizeof place, "%s:%d: ", path, line < 1 ? 1 : line);
    va_list args;
    va_start(args, format);
    traceFormatted(place, format, args);
    va_end(args);
}

} // namespace glint
