// A page's files change only through the page itself: there is nothing to
// watch, and the author's reload goes by its key alone.
#include "file_watch.h"

#include "log.h"

namespace glint {

KFileWatch::~KFileWatch() = default;

bool KFileWatch::start(const std::string& root) {
    logMessage("System: cannot watch '%s' for changes (not in a page), WARNING", root.c_str());
    return false;
}

std::vector<std::string> KFileWatch::poll() { return {}; }

} // namespace glint
