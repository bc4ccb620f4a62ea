// Putting the window over the whole screen and taking it back. On the
// desktop a borderless window of the desktop's size (the display's mode is
// never changed). In a page the browser's full screen of the whole page,
// whose canvas then fills the screen; a browser grants it only in answer
// to a click or a key, so a request made at another time waits for the
// player's next one.
#pragma once

struct SDL_Window;

namespace glint {

// A request refused outright is logged.
void enterFullscreen(SDL_Window* window);
void leaveFullscreen(SDL_Window* window);

#ifdef __EMSCRIPTEN__
// Whether the page still wants full screen: false once the browser left
// it by itself (its own key, or its menu), which the game then follows.
bool pageWantsFullscreen();
#endif

} // namespace glint
