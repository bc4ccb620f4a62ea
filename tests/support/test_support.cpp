#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace {

constexpr const char* kSanitizerOptions = "intercept_tls_get_addr=0";

} // namespace

// The test program's own options (see environmentReady below); a program
// that needs more defines its own.
extern "C" __attribute__((weak)) const char* __asan_default_options() { return kSanitizerOptions; }

namespace glint::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("glint-test-" + std::to_string(device()));
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void writeFile(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string findFile(const fs::path& folder, const std::string& name) {
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename() == name)
            return entry.path().string();
    return "";
}

std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

CommandResult runCommand(const std::string& command) {
    TempDir scratch;
    fs::path out = scratch / "out", err = scratch / "err";
    std::string full = "(" + command + ") >" + shellQuote(out.string()) + " 2>" + shellQuote(err.string()) +
                       " </dev/null";
    int raw = std::system(full.c_str());
    CommandResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readFile(out);
    result.err = readFile(err);
    return result;
}

// Every test program, and every program it starts, keeps its per-user files
// in the build tree and runs headless. Under AddressSanitizer the leak
// checker does not follow __tls_get_addr: for a thread-local block that a
// library loaded at run time gets from malloc 16 bytes into a page, the
// sanitizer takes the bytes before it for a glibc block header, records a
// range of garbage and crashes when it scans it ("Tracer caught signal
// 11") whenever the heap happens to put a block there. The blocks stay
// reachable, and scanned, through glibc's own pointers to them.
static const bool environmentReady = [] {
    setenv("XDG_DATA_HOME", GLINT_TEST_HOME, 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string options = asan && *asan ? std::string(asan) + ":" : std::string();
    setenv("ASAN_OPTIONS", (options + kSanitizerOptions).c_str(), 1);
    return true;
}();

std::string toolPath() { return GLINT_TOOL_PATH; }
std::string playerPath() { return GLINT_PLAYER_PATH; }
fs::path sourceDir() { return GLINT_SOURCE_PATH; }

fs::path demoGameFolder(bool packed, const TempDir& packedDir, std::string& err) {
    fs::path demo = sourceDir() / "games" / "demo";
    if (!packed)
        return demo;
    CommandResult made = runCommand(shellQuote(toolPath()) + " pak create " +
                                    shellQuote((packedDir / "data.pak").string()) + " " + shellQuote(demo.string()));
    err = made.err;
    return made.status == 0 ? packedDir.path() : fs::path();
}

} // namespace glint::test
