// Turning the options into the window's state: the window size before it
// opens, full screen when nothing smaller fits, and the display values.
#include "resource/config/game_settings.h"
#include "options.h"

#include <algorithm>
#include <cstdint>

#include "engine/window/game_window.h"
#include "script/interpreter/interpreter.h"
#include "script/symbols/symbol.h"

namespace glint {

namespace {

void setNumber(Value& cell, double x) { cell = Value::fromNumber(x); }

} // namespace

// Adapter matching FitsWorkArea: the void pointer must point to a KGameWindow.
bool windowFitsWorkArea(int width, int height, void* window) {
    return static_cast<const KGameWindow*>(window)->fitsInWorkArea(width, height);
}

WindowSize negotiateDisplayMode(OptionCells& cells, const PlatformSettings& platform, int gameWidth, int gameHeight,
                                FitsWorkArea fits, void* user) {
    // The forced marker is cleared up front, so it ends as 1 only when this call itself forced
    // full screen.
    setNumber(cells.forcedFullscreenMode, 0);
    WindowSize size{gameWidth, gameHeight};
    // A positive forced value skips all fitting: the option follows the force and the game size is
    // returned.
    if (platform.forceFullScreen > 0) {
        setNumber(cells.fullscreenMode, platform.forceFullScreen);
        return size;
    }
    if (fits(gameWidth, gameHeight, user))
        return size;
    // Smaller windows of the game's shape; a game area without a height has
    // no shape to keep.
    for (int k = 0; gameHeight > 0 && 800 - 32 * k >= 480; ++k) {
        // Heights step by 32 from 800 down to 480, eleven tries, with the width kept in proportion
        // using 64-bit arithmetic; a 1920x1080 game tries 1422x800, then 1365x768, and so on.
        int64_t width = static_cast<int64_t>(gameWidth) * (800 - 32 * k) / gameHeight;
        size = {static_cast<int>(std::clamp<int64_t>(width, 0, INT32_MAX)), 800 - 32 * k};
        if (fits(size.width, size.height, user))
            return size;
    }
    // When windowed mode is forced, the game size is returned even though nothing fit.
    if (platform.forceFullScreen == 0)
        return {gameWidth, gameHeight};
    // The option and the forced marker are set only if full screen was not already wanted; size
    // then holds the last size tried (480 rows), or the game size when the loop never ran.
    if (!fullscreenWanted(cells, platform)) {
        setNumber(cells.fullscreenMode, 1);
        setNumber(cells.forcedFullscreenMode, 1);
    }
    return size;
}

void applyFullscreenOption(OptionCells& cells, const PlatformSettings& platform, const KGameWindow* window) {
    setNumber(cells.forcedFullscreenMode, 0);
    // Any forced value, 0 included, overwrites the option; negotiateDisplayMode writes the option
    // only for positive ones.
    if (platform.forceFullScreen >= 0) {
        setNumber(cells.fullscreenMode, platform.forceFullScreen);
        return;
    }
    // With no live window nothing changes; a window whose current size does not fit the work area
    // pushes the option to full screen and marks it forced.
    if (window && window->exists() && !fullscreenWanted(cells, platform) &&
        !window->fitsInWorkArea(window->windowWidth, window->windowHeight)) {
        setNumber(cells.fullscreenMode, 1);
        setNumber(cells.forcedFullscreenMode, 1);
    }
}

void updateDisplayValues(OptionCells& cells, const KGameWindow& window, const GameSettings& settings) {
    setNumber(cells.screenWidth, window.windowWidth);
    setNumber(cells.screenHeight, window.windowHeight);
    setNumber(cells.actualScreenWidth, window.viewportWidth);
    setNumber(cells.actualScreenHeight, window.viewportHeight);
    // The window's display is the one the game is on, full screen or not.
    setNumber(cells.desktopWidth, window.screenWidth);
    setNumber(cells.desktopHeight, window.screenHeight);
    double w = window.viewportWidth, h = window.viewportHeight;
    double gameW = settings.screenW, gameH = settings.screenH;
    double scale = 0;
    // Level 2 scales to the viewport height and level 3 to its width; e.g. a 1024x768 game in a
    // 2048x1152 viewport gets scale 1.5 at level 2, so x becomes 1024*1.5/2048 = 0.75 and y
    // becomes 1.
    if (settings.touchPlatformLevel == 2 && gameH > 0)
        scale = h / gameH;
    else if (settings.touchPlatformLevel == 3 && gameW > 0)
        scale = w / gameW;
    // Any other level, or a zero size, leaves both scales at 1 and avoids a division by zero.
    bool touchLayout = scale > 0 && w > 0 && h > 0;
    setNumber(cells.cameraScaleX, touchLayout ? gameW * scale / w : 1);
    setNumber(cells.cameraScaleY, touchLayout ? gameH * scale / h : 1);
}

namespace {

// The option follows a window that left full screen by itself, so that the
// game does not ask for full screen again at once.
void followWindowFullscreen(DisplayState& state, OptionCells& cells, KGameWindow* window) {
    if (!window || !window->leftFullscreenByItself)
        return;
    // The window's flag is cleared so each exit is followed once; state.fullscreen is also set
    // false, so syncDisplay sees no change and does not toggle the window back unless a force
    // demands it.
    window->leftFullscreenByItself = false;
    setNumber(cells.fullscreenMode, 0);
    state.fullscreen = false;
}

} // namespace

void syncDisplay(DisplayState& state, OptionCells& cells, const PlatformSettings& platform, KGameWindow* window,
                 const GameSettings& settings) {
    // The window's own exit is taken first, and then forces and the work-area fit can still
    // overrule the option before the wish is read.
    followWindowFullscreen(state, cells, window);
    applyFullscreenOption(cells, platform, window);
    bool wish = fullscreenWanted(cells, platform);
    int aspect = aspectModeInForce(cells, platform);
    bool changed = false;
    if (wish != state.fullscreen) {
        state.fullscreen = wish;
        changed = true;
    }
    if (aspect != state.aspectMode) {
        state.aspectMode = aspect;
        changed = true;
        // The window gets the new aspect mode even while it does not exist, though no toggle
        // follows then.
        if (window)
            window->aspectMode = aspect;
    }
    // Only a change toggles the window, and an aspect change alone also calls toggleFullscreen
    // with the current wish.
    if (changed && window && window->exists()) {
        window->toggleFullscreen(wish);
        updateDisplayValues(cells, *window, settings);
    }
}

void reassertDisplay(OptionCells& cells, const PlatformSettings& platform, KGameWindow* window,
                     const GameSettings& settings) {
    bool exists = window && window->exists();
    bool wish = fullscreenWanted(cells, platform);
    // A full-screen window whose viewport no longer matches the display is toggled off and on to
    // rebuild it at the display's size.
    if (exists && wish &&
        (window->viewportWidth != window->screenWidth || window->viewportHeight != window->screenHeight)) {
        window->toggleFullscreen(false);
        window->toggleFullscreen(true);
        updateDisplayValues(cells, *window, settings);
    }
    applyFullscreenOption(cells, platform, window);
    // The window is toggled, the scripts are told and the values are refreshed only when
    // applyFullscreenOption has just forced full screen; the event is skipped while no global
    // scope exists.
    if (cells.forcedFullscreenMode.isNumber() && cells.forcedFullscreenMode.number > 0.5) {
        if (exists)
            window->toggleFullscreen(fullscreenWanted(cells, platform));
        if (globalScope())
            callGlobalEvent(sym::on_forced_fullscreen_mode(), nullptr);
        if (exists)
            updateDisplayValues(cells, *window, settings);
    }
}

} // namespace glint
