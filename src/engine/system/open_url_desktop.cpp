// Opening a URL in the desktop's browser or mail program.
#include "url_handler.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace glint {

bool handUrlOn(const char* url) {
    // posix_spawnp, not fork: the process has threads (audio, downloads),
    // and only async-signal-safe calls may follow a fork in such a process.
    char handler[] = "xdg-open";
    char* arguments[] = {handler, const_cast<char*>(url), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, handler, nullptr, nullptr, arguments, environ) != 0)
        return false;
    // The handler may run as long as the browser does; a thread of its own
    // collects it so that no zombie stays behind.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}

} // namespace glint
