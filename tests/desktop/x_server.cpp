/*
 * Starts a private Xvfb display for desktop tests and drives it through shell commands.
 * XServer::start spawns Xvfb with -displayfd pointing at the write end of a pipe, reads the
 * display number the server writes back, and stores it as ":N". The destructor sends SIGTERM and
 * reaps the child. The free functions take such a display string and prefix each command with
 * DISPLAY=…: ImageMagick's import takes screenshots, and xdotool finds, resizes and clicks
 * windows, all through runCommand. They rely on a server that start has already brought up.
 */
#include "x_server.h"

#include "support/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

// Declared so that posix_spawnp can pass the test process's own environment on to Xvfb.
extern char** environ;

namespace glint::test {

namespace {

// Xvfb on a loaded machine can take a while to come up.
constexpr int kStartTimeoutMs = 60000;

// Reads one line from fd within the timeout; false on end of file or time out.
bool readLine(int fd, int timeoutMs, std::string& line) {
    char c = 0;
    pollfd wait{fd, POLLIN, 0};
    // Reads one byte at a time, so nothing after the newline is consumed. Each poll waits up to
    // timeoutMs afresh, so a line that trickles in can take longer than the timeout in total. A
    // poll result of 0 (timeout) or -1 (error) ends the loop with false.
    while (poll(&wait, 1, timeoutMs) > 0) {
        // A read of 0 means every write end is closed, for example when Xvfb exits without
        // reporting a display.
        if (read(fd, &c, 1) != 1)
            return false;
        if (c == '\n')
            return true;
        line += c;
    }
    return false;
}

std::string withDisplay(const std::string& display, const std::string& command) {
    // The display goes through shellQuote before being glued in front of the command, so the shell
    // sees it as a single word.
    return "DISPLAY=" + shellQuote(display) + " " + command;
}

} // namespace

// `command -v` exits with 0 only when the shell finds Xvfb on PATH.
bool xvfbInstalled() { return runCommand("command -v Xvfb").status == 0; }

XServer::~XServer() {
    // pid_ is -1 after a failed spawn, so the destructor neither signals nor waits in that case.
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    // waitpid reaps the terminated child so that it does not linger as a zombie.
    waitpid(pid_, nullptr, 0);
}

bool XServer::start(int width, int height, std::string& error) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error = "no pipe";
        return false;
    }
    // fd is the number of the pipe's write end, which Xvfb inherits and writes its display number
    // to. screen is width x height x depth, for example 800, 600 gives "800x600x24".
    std::string fd = std::to_string(pipeFds[1]), screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -br: a black root window, so that only the game's picture is coloured.
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                          "-br", "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child closes its copy of the read end, so only the parent reads from the pipe.
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end right after spawning. If Xvfb dies, readLine then sees end of
    // file at once instead of waiting out the whole timeout.
    close(pipeFds[1]);
    std::string number;
    // Short-circuits so that no read is attempted when the spawn failed. An empty line also counts
    // as a failure.
    bool ready = spawned == 0 && readLine(pipeFds[0], kStartTimeoutMs, number) && !number.empty();
    close(pipeFds[0]);
    // If the spawn succeeded but no display was reported, pid_ is kept, so the destructor still
    // stops that Xvfb.
    if (spawned != 0)
        pid_ = -1;
    if (!ready) {
        error = "Xvfb did not report a display";
        return false;
    }
    // For example, Xvfb writing "99\n" gives display_ ":99".
    display_ = ":" + number;
    return true;
}

bool takeScreenshot(const std::string& display, int width, int height, const std::filesystem::path& scratch,
                    Screenshot& out) {
    std::filesystem::path raw = scratch / "root.rgb";
    // The stale file is removed first, so an import that writes nothing cannot leave an old
    // picture behind to be read.
    std::filesystem::remove(raw);
    if (runCommand(withDisplay(display, "import -window root -depth 8 rgb:" + shellQuote(raw.string()))).status != 0)
        return false;
    std::string bytes = readFile(raw);
    // The raw format has no header, so the byte count is the only check. A 640 by 480 screen must
    // give exactly 921600 bytes, and a root window of any other size fails here.
    if (bytes.size() != static_cast<size_t>(width) * height * 3)
        return false;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        // Casting through unsigned char keeps bytes of 0x80 and above from sign-extending into the
        // upper bits.
        auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i * 3 + k])); };
        // Packs each pixel as 0xRRGGBB, for example bytes 0x12, 0x34, 0x56 become 0x123456.
        out.pixels[i] = byte(0) << 16 | byte(1) << 8 | byte(2);
    }
    return true;
}

bool findWindow(const std::string& display, const std::string& titlePattern, ScreenRect& out) {
    CommandResult found = runCommand(withDisplay(
        display, "xdotool search --onlyvisible --name " + shellQuote(titlePattern) + " getwindowgeometry --shell"));
    if (found.status != 0)
        return false;
    // Lines KEY=VALUE: WINDOW, X, Y, WIDTH, HEIGHT, SCREEN.
    std::istringstream lines(found.out);
    int seen = 0;
    for (std::string line; std::getline(lines, line);) {
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals);
        int value = std::atoi(line.c_str() + equals + 1);
        // The WINDOW and SCREEN keys map to nullptr and are ignored. atoi turns a malformed value
        // into 0.
        int* field = key == "X" ? &out.x : key == "Y" ? &out.y : key == "WIDTH" ? &out.width
                   : key == "HEIGHT" ? &out.height : nullptr;
        if (field) {
            *field = value;
            ++seen;
        }
    }
    // All four keys must be seen exactly once in total. Output for a second window pushes seen
    // past 4 and fails the call.
    return seen == 4 && out.width > 0 && out.height > 0;
}

bool resizeWindow(const std::string& display, const std::string& titlePattern, int width, int height) {
    // %1 refers to the first window in the stack that the search produced.
    return runCommand(withDisplay(display, "xdotool search --onlyvisible --name " + shellQuote(titlePattern) +
                                               " windowsize %1 " + std::to_string(width) + " " +
                                               std::to_string(height)))
               .status == 0;
}

bool clickAt(const std::string& display, int x, int y) {
    // The coordinates are absolute on the screen, and click 1 is the left button.
    return runCommand(withDisplay(display, "xdotool mousemove " + std::to_string(x) + " " +
                                               std::to_string(y) + " click 1"))
               .status == 0;
}

} // namespace glint::test
