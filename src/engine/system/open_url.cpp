// Opening a URL: which ones may be opened is the same on every platform;
// the handler that opens them is the platform's (url_handler.h).
#include "files.h"
#include "log.h"
#include "url_handler.h"

#include <cstring>
#include <strings.h>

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
    if (url && openableUrl(url) && handUrlOn(url))
        return true;
    logMessage("System: cannot open '%s', ERROR", url ? url : "");
    return false;
}

} // namespace glint
