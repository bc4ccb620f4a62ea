/*
 * Gathers facts about the machine and the run once at start-up and keeps them in fixed buffers,
 * which osDescription, dataPath and userName hand out. systemInit runs its steps in order: it logs
 * the OS line, starts the clock, fills the math tables and seeds the generator, resolves and
 * enters the data folder, reads the user name and starts the resource layer. systemChangeGame
 * repeats only the resource start and the data folder step.
 */
#include "system.h"

#include "clock.h"
#include "log.h"
#include "numbers.h"
#include "engine/resources/resource.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace glint {

namespace {

// Set before any step runs, so a second systemInit returns true at once, even when the first one's
// data path failed.
bool initialized = false;
char osText[256] = "";
char dataPathText[260] = "";
char userText[256] = "";

void copyCut(char* destination, size_t capacity, const std::string& text) {
    // snprintf cuts the text to capacity - 1 bytes and always terminates it.
    std::snprintf(destination, capacity, "%s", text.c_str());
}

// PRETTY_NAME of os-release, without its quotes; empty when unknown.
std::string osReleaseName() {
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        FILE* in = std::fopen(file, "r");
        if (!in)
            continue;
        std::string name;
        char line[512];
        while (std::fgets(line, sizeof line, in)) {
            // Only PRETTY_NAME lines matter, and a later one in the same file replaces an earlier
            // one. The first file that opens is the only one read, even if it has no such line.
            if (std::strncmp(line, "PRETTY_NAME=", 12))
                continue;
            name = line + 12;
            // Strips the line end and the closing quote first, then one opening quote:
            // PRETTY_NAME="Some OS"\n becomes Some OS.
            while (!name.empty() && (name.back() == '\n' || name.back() == '"' || name.back() == '\''))
                name.pop_back();
            if (!name.empty() && (name.front() == '"' || name.front() == '\''))
                name.erase(0, 1);
        }
        std::fclose(in);
        return name;
    }
    return {};
}

void describeSystem() {
    utsname names{};
    if (uname(&names) == 0)
        copyCut(osText, sizeof osText, describeOs(names.sysname, names.release, names.machine, osReleaseName()));
    else
        copyCut(osText, sizeof osText, "Linux");
    logMessage("System: running on %s", osText);
}

// The folder of the running executable, without a trailing separator.
std::string executableFolder() {
    char path[PATH_MAX];
    // One byte is kept back for the terminator, which readlink does not write.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    path[length] = 0;
    char* slash = std::strrchr(path, '/');
    // An executable directly under the root gets "/" rather than an empty folder. A path with no
    // slash is returned whole.
    if (slash == path)
        return "/";
    if (slash)
        *slash = 0;
    return path;
}

bool chooseDataPath(const char* gameDir) {
    std::string folder = gameDir && *gameDir ? gameDir : executableFolder();
    char absolute[PATH_MAX];
    // realpath also fails for a folder that does not exist, which ends the step before the buffer
    // or the working directory changes.
    if (!realpath(folder.c_str(), absolute)) {
        logMessage("System: data path '%s' is not a folder, ERROR", folder.c_str());
        return false;
    }
    // Checked before copying, so a long path is refused instead of being cut short by copyCut.
    if (std::strlen(absolute) >= sizeof dataPathText) {
        logMessage("System: data path '%s' is too long, ERROR", absolute);
        return false;
    }
    copyCut(dataPathText, sizeof dataPathText, absolute);
    logMessage("System: data path is %s", dataPathText);
    // After chdir, relative paths opened by the process resolve against the data path.
    if (chdir(dataPathText) != 0) {
        logMessage("System: cannot enter %s, ERROR", dataPathText);
        return false;
    }
    return true;
}

void readUserName() {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    // The account entry comes first, and USER is read only when the lookup fails. If both fail,
    // the name stays as it was, which is empty on the first start.
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        copyCut(userText, sizeof userText, found->pw_name);
    else if (const char* user = std::getenv("USER"))
        copyCut(userText, sizeof userText, user);
}

} // namespace

std::string describeOs(const std::string& sysname, const std::string& release, const std::string& machine,
                       const std::string& prettyName) {
    // Sysname Linux, release r, machine m and pretty name P give "Linux r m (P)". The cut to 255
    // keeps the result inside osText with its terminator.
    std::string text = sysname + " " + release + " " + machine;
    if (!prettyName.empty())
        text += " (" + prettyName + ")";
    if (text.size() > 255)
        text.resize(255);
    return text;
}

bool systemInit(const char* gameDir) {
    if (initialized)
        return true;
    initialized = true;
    describeSystem();
    timerInit();
    initMathTables();
    seedRandom();
    // A refused data path does not stop the remaining steps; its result is only returned at the
    // end.
    bool usable = chooseDataPath(gameDir);
    readUserName();
    resourceInit();
    return usable;
}

bool systemInitialized() { return initialized; }

bool systemChangeGame(const char* gameDir) {
    // Unlike in systemInit, the resource layer starts before the new folder is chosen, and it runs
    // even when the folder is refused.
    resourceInit();
    return chooseDataPath(gameDir);
}
const char* osDescription() { return osText; }
const char* dataPath() { return dataPathText; }
const char* userName() { return userText; }

// Only the flag is cleared. The buffers keep their text until later steps overwrite them.
void systemResetForTests() { initialized = false; }

} // namespace glint
