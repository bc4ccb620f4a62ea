/*
 * Creates system cursors from cursor images or cursor files. Shows and hides the cursor through a
 * display count: the cursor is shown while the count is 0 or more. Creating, freeing and selecting
 * a cursor all go through a replaceable table of calls, which defaults to SDL's functions. Every
 * visibility change adjusts the count first and then applies the result to SDL once.
 */
#include "system_cursor.h"

#include "engine/resources/resource.h"
#include "engine/system/log.h"
#include "cursor_file.h"

#include <SDL_events.h>
#include <SDL_mouse.h>
#include <SDL_surface.h>

#include <algorithm>

namespace glint {

namespace {

// 0 means shown; a negative count means hidden.
int displayCount = 0; // SDL starts with the cursor shown

const KSystemCursorCalls sdlCalls = {SDL_CreateColorCursor, SDL_FreeCursor, SDL_SetCursor};
const KSystemCursorCalls* calls = &sdlCalls;

void applyDisplayCount() { SDL_ShowCursor(displayCount >= 0 ? SDL_ENABLE : SDL_DISABLE); }

void showOnce() { ++displayCount; }
void hideOnce() { --displayCount; }

} // namespace

// Passing null restores the SDL functions.
void setSystemCursorCalls(const KSystemCursorCalls* replacement) { calls = replacement ? replacement : &sdlCalls; }

// The cursor is freed through whichever call table is current, not the one that created it.
KSystemCursor::~KSystemCursor() { calls->destroy(cursor_); }

KSystemCursor* createSystemCursor(const KCursorImage& image) {
    // This rejects an empty image or one whose pixel count does not match its size. The product is
    // computed in size_t.
    if (image.width < 1 || image.height < 1 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        return nullptr;
    // SDL copies the pixels into its cursor, so the surface may borrow them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(const_cast<uint32_t*>(image.pixels.data()), image.width,
                                                    image.height, 32, image.width * 4, 0x00FF0000, 0x0000FF00,
                                                    0x000000FF, 0xFF000000);
    if (!surface) {
        logMessage("Cursor: SDL_CreateRGBSurfaceFrom failed (%s), ERROR", SDL_GetError());
        return nullptr;
    }
    // The hot spot is clamped into the image.
    SDL_Cursor* cursor = calls->create(surface, std::clamp(image.hotX, 0, image.width - 1),
                                       std::clamp(image.hotY, 0, image.height - 1));
    // The surface is freed straight away, whether or not the cursor was created.
    SDL_FreeSurface(surface);
    if (!cursor) {
        logMessage("Cursor: SDL_CreateColorCursor failed (%s), ERROR", SDL_GetError());
        return nullptr;
    }
    // The caller owns the returned cursor and deletes it to free the SDL cursor.
    return new KSystemCursor(cursor);
}

KSystemCursor* loadSystemCursor(const char* path) {
    char* data = nullptr;
    int32_t size = 0;
    if (!path || !resourceLoadFile(path, &data, &size))
        return nullptr;
    KCursorImage image;
    bool read = readCursorFile(data, static_cast<size_t>(size), &image);
    // The buffer from resourceLoadFile is released with delete[] before the result is checked, so
    // it is freed on both paths.
    delete[] data;
    if (!read) {
        logMessage("Cursor: %s is not a usable cursor file, WARNING", path);
        return nullptr;
    }
    return createSystemCursor(image);
}

void setSystemCursor(const KSystemCursor& cursor) { calls->select(cursor.sdlCursor()); }

int systemCursorDisplayCount() { return displayCount; }

void setSystemCursorVisible(bool visible) {
    // Only the side that needs to move is changed. A count of 2 hidden drops to -1, while a count
    // of -3 shown rises only to 0.
    if (visible)
        while (displayCount < 0)
            showOnce();
    else
        while (displayCount >= 0)
            hideOnce();
    applyDisplayCount();
}

// Afterwards the count is exactly 0, whatever it was before.
void showSystemCursor() {
    while (displayCount < 0)
        showOnce();
    while (displayCount > 0)
        hideOnce();
    applyDisplayCount();
}

// Afterwards the count is exactly -1.
void hideSystemCursor() {
    while (displayCount >= 0)
        hideOnce();
    while (displayCount < -1)
        showOnce();
    applyDisplayCount();
}

} // namespace glint
