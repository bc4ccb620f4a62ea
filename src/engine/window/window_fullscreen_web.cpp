// Full screen in a page is the page's own (the Fullscreen API on the whole
// document), never SDL's: SDL's sizes the canvas to the screen and stops
// following the page, so the picture no longer fits what the page shows.
// The canvas keeps its size from the page, which in full screen is the
// screen, and the window follows it (window_extent_web.cpp).
#include "window_fullscreen.h"

#include <emscripten.h>

namespace glint {

namespace {

// Module.glintFullscreen.wanted: asked for and not left since. A request
// the browser refuses (no click or key just before) is made again in the
// player's next click or key.
EM_JS(void, askPageFullscreen, (int on), {
    var page = Module.glintFullscreen;
    if (!page) {
        page = Module.glintFullscreen = {wanted: false, shown: false, waiting: false};
        document.addEventListener('fullscreenchange', function() {
            if (document.fullscreenElement) {
                page.shown = true;
                return;
            }
            if (page.shown)
                page.wanted = false;
            page.shown = false;
        });
    }
    page.wanted = !!on;
    function gesture() {
        window.removeEventListener('click', gesture, true);
        window.removeEventListener('keydown', gesture, true);
        page.waiting = false;
        ask();
    }
    function ask() {
        var root = document.documentElement;
        if (!page.wanted || document.fullscreenElement || !root.requestFullscreen)
            return;
        root.requestFullscreen().catch(function() {
            if (page.waiting)
                return;
            page.waiting = true;
            window.addEventListener('click', gesture, true);
            window.addEventListener('keydown', gesture, true);
        });
    }
    if (on)
        ask();
    else if (document.fullscreenElement)
        document.exitFullscreen();
});

EM_JS(int, pageFullscreenWanted, (), { return Module.glintFullscreen && Module.glintFullscreen.wanted ? 1 : 0; });

} // namespace

void enterFullscreen(SDL_Window*) { askPageFullscreen(1); }

void leaveFullscreen(SDL_Window*) { askPageFullscreen(0); }

bool pageWantsFullscreen() { return pageFullscreenWanted() != 0; }

} // namespace glint
