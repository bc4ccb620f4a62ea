// Opening a URL from a page: a new tab (or the mail program) by the
// browser's hand, which may refuse it outside a click.
#include "files.h"
#include "log.h"

#include <cstring>
#include <emscripten.h>
#include <strings.h>

namespace glint {

namespace {

// Only web pages and mail: anything else (file:, javascript:) is not for
// the browser to follow from a game.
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
    bool opened = EM_ASM_INT({
        var opened = typeof window !== 'undefined' && window.open(UTF8ToString($0), '_blank');
        if (!opened)
            return 0;
        opened.opener = null; // the game's page stays out of the other's reach
        return 1;
    }, url);
    if (!opened)
        logMessage("System: cannot open '%s', ERROR", url);
    return opened;
}

} // namespace glint
