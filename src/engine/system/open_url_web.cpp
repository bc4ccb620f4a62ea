// Opening a URL from a page: a new tab (or the mail program) by the
// browser's hand, which may refuse it outside a click.
#include "url_handler.h"

#include <emscripten.h>

namespace glint {

bool handUrlOn(const char* url) {
    return EM_ASM_INT({
        var opened = typeof window !== 'undefined' && window.open(UTF8ToString($0), '_blank');
        if (!opened)
            return 0;
        opened.opener = null; // the game's page stays out of the other's reach
        return 1;
    }, url);
}

} // namespace glint
