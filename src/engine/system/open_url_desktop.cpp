// Opening a URL in the desktop's browser or mail program.
#include "engine/system/files.h"
#include "engine/system/log.h"

#include <cstring>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace glint {

namespace {

// Only web pages and mail: anything else (file:, javascript:, a text that
// starts with "-" and reads as an option) is not for the handler.
bool openableUrl(const char* url) {
    for (const char* scheme : {"http://", "https://", "mailto:"})
        if (strncasecmp(url, scheme, std::strlen(scheme)) == 0)
            return true;
    return false;
}

} // namespace

bool openUrl(const char* url) {
    if (!url || !openableUrl(url)) {
        logMessage("System: cannot open '%s', ERROR", url ? url : "");
        return false;
    }
    // posix_spawnp, not fork: the process has threads (audio, downloads),
    // and only async-signal-safe calls may follow a fork in such a process.
    char handler[] = "xdg-open";
    char* arguments[] = {handler, const_cast<char*>(url), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, handler, nullptr, nullptr, arguments, environ) != 0) {
        logMessage("System: cannot open '%s', ERROR", url);
        return false;
    }
    // The handler may run as long as the browser does; a thread of its own
    // collects it so that no zombie stays behind.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}

} // namespace glint
