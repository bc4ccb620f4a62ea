// The window itself on the headless display: creation, full screen over the
// desktop, the frame passes, events and focus.
#include "support/gl_test_support.h"

#include "engine/render/quad_batch.h"
#include "engine/render/render_state.h"
#include "engine/render/texture.h"
#include "engine/system/clock.h"
#include "engine/system/log.h"
#include "engine/window/key_state.h"

#include <SDL.h>

#include <chrono>
#include <thread>
#include <vector>

namespace glint::test {
namespace {

// This is a substring search over the whole memory log, so tests clear the log first when an
// earlier line could match the same text.
bool logged(const char* text) { return memoryLog().find(text) != std::string::npos; }

class WindowTest : public GlWindowTest {
protected:
    // Appends a copy of each event to the vector passed as user data, which must be a
    // std::vector<KInputEvent>. It returns true for every event.
    static bool record(const KInputEvent& event, void* user) {
        static_cast<std::vector<KInputEvent>*>(user)->push_back(event);
        return true;
    }
    // Events handled before this call are not recorded, so tests call it after open and before
    // pushing anything.
    void listen() {
        window.eventCallback = record;
        window.eventUser = &events;
    }
    // Only the type and the window sub-event are set, and everything else is zeroed. windowEvent
    // stays 0 for events that are not window events.
    static void push(Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event event{};
        event.type = type;
        event.window.event = windowEvent;
        SDL_PushEvent(&event);
    }
    // The types sent, pointer moves left out (moving the cursor sends them).
    std::vector<int> types() const {
        std::vector<int> result;
        for (const KInputEvent& event : events) {
            if (event.type != K_EVENT_MOUSEMOVE)
                result.push_back(event.type);
        }
        return result;
    }
    std::vector<KInputEvent> events;
};

TEST_F(WindowTest, CreationChecksTheDriverAndLogsIt) {
    clearMemoryLog();
    open(320, 240, 320, 240);
    EXPECT_TRUE(logged("OpenGL: creating 320x240 game window (windowed mode)"));
    EXPECT_TRUE(logged("OpenGL: game window successfully created, actual size is 320x240"));
    EXPECT_TRUE(logged("OpenGL: system supports version "));
    EXPECT_TRUE(logged("OpenGL: display adapter is '"));
    EXPECT_TRUE(logged("OpenGL: display adapter supports "));
    EXPECT_TRUE(logged("OpenGL: wait for vertical blank is "));
    EXPECT_TRUE(logged("OpenGL: clamp to edge is supported"));
    // The software-rendering line is only required when the renderer string names llvmpipe.
    if (std::string(window.renderer).find("llvmpipe") != std::string::npos) {
        EXPECT_TRUE(logged("OpenGL: driver seems to do software rendering"));
    }
    EXPECT_EQ(KGameWindow::current(), &window);
    EXPECT_NE(KQuadBatch::current(), nullptr);
    EXPECT_NE(renderState.compressedTexImage2D, nullptr);
    EXPECT_GT(window.maxTextureSize, 0);
    EXPECT_EQ(window.clampToEdge, 2);
    EXPECT_FALSE(window.fullscreen);
    EXPECT_FALSE(window.scaled);
    EXPECT_TRUE(window.isForeground);
    int width = 0, height = 0;
    SDL_GetWindowSize(window.sdlWindow(), &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);

    // Destroying must clear both the current window and the current quad batch, not just log the
    // clean-up.
    window.destroy();
    EXPECT_TRUE(logged("OpenGL: cleaned up"));
    EXPECT_EQ(KGameWindow::current(), nullptr);
    EXPECT_EQ(KQuadBatch::current(), nullptr);
}

// The UTF-8 title ends in a two-byte sequence. Stored as UTF-16 it becomes one code unit at index
// 3, and SDL gets the UTF-8 text back unchanged.
TEST_F(WindowTest, TitleIsKeptAsUtf16) {
    window.aspectMode = K_ASPECT_FIT;
    ASSERT_TRUE(window.create(64, 48, 64, 48, "Caf\xC3\xA9"));
    EXPECT_EQ(window.title[3], u'\u00E9');
    EXPECT_STREQ(SDL_GetWindowTitle(window.sdlWindow()), "Caf\xC3\xA9");
}

TEST_F(WindowTest, InvalidSizesAreRefused) {
    clearMemoryLog();
    // A game width of 0 makes create fail, log an error and leave no window behind.
    EXPECT_FALSE(window.create(64, 48, 0, 48, "bad"));
    EXPECT_FALSE(window.exists());
    EXPECT_TRUE(logged("ERROR"));
}

TEST_F(WindowTest, WindowedScalingStretchesTheGame) {
    // A 128x96 window over a 64x48 game gives two client pixels per game unit.
    open(128, 96, 64, 48);
    EXPECT_TRUE(window.scaled);
    EXPECT_FLOAT_EQ(window.scaleX, 2);
    KTexture white;
    std::vector<uint32_t> pixels(16, 0xFFFFFFFF);
    ASSERT_TRUE(white.createFromPixels(pixels.data(), 4, 4, 0, 0, false));
    Readback frame = drawFrame([&] {
        KQuadBatch::current()->setState(&white, K_BLEND_ALPHA, K_PRIMITIVE_QUADS);
        // The rectangle covers game (32, 24) to (64, 48), which is client (64, 48) to (128, 96).
        // So its first pixel is red, the pixel diagonally before it is black, and the window's
        // last pixel is red.
        KQuadBatch::current()->addRect(0, 0, 1, 1, 32, 24, 32, 24, rgba(255, 0, 0));
    });
    EXPECT_EQ(frame.width, 128);
    EXPECT_EQ(frame.at(64, 48), 0xFF0000u);
    EXPECT_EQ(frame.at(63, 47), 0u);
    EXPECT_EQ(frame.at(127, 95), 0xFF0000u);
}

TEST_F(WindowTest, FullscreenCoversTheDesktopWithBars) {
    // The offscreen display never resizes a window's GL surface, so the
    // window starts at the desktop's size to have room for the full screen.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    // The video subsystem is started only to read the desktop mode, and is quit again after open
    // so SDL's reference count stays balanced.
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    open(desktop.w, desktop.h, 160, 90);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    clearMemoryLog();
    // Toggling logs the request, then the new mode at the desktop's size, then a GL reset.
    ASSERT_TRUE(window.toggleFullscreen(true));
    EXPECT_TRUE(window.fullscreen);
    EXPECT_TRUE(logged("OpenGL: toggling display mode to fullscreen"));
    EXPECT_TRUE(logged((std::string("OpenGL: toggled to fullscreen mode, ") + std::to_string(desktop.w) + "x" +
                        std::to_string(desktop.h) + "x32")
                           .c_str()));
    EXPECT_TRUE(logged("GL reset: ok"));
    // The surface and the drawable both take the desktop's size, and the game is scaled to fill
    // it.
    EXPECT_EQ(window.surfaceWidth, desktop.w);
    EXPECT_EQ(window.surfaceHeight, desktop.h);
    EXPECT_TRUE(window.scaled);
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(window.sdlWindow(), &drawableWidth, &drawableHeight);
    EXPECT_EQ(drawableWidth, desktop.w);
    EXPECT_EQ(drawableHeight, desktop.h);

    // A 16:9 game on the desktop: whichever way it fits, the bars stay black.
    KTexture white;
    std::vector<uint32_t> pixels(16, 0xFFFFFFFF);
    ASSERT_TRUE(white.createFromPixels(pixels.data(), 4, 4, 0, 0, false));
    Readback frame = drawFrame([&] {
        KQuadBatch::current()->setState(&white, K_BLEND_ALPHA, K_PRIMITIVE_QUADS);
        KQuadBatch::current()->addRect(0, 0, 1, 1, 0, 0, 160, 90, rgba(0, 255, 0));
    });
    // viewportY counts from the bottom, as GL viewports do, while readback rows count from the
    // top. So the picture's top row is the surface height minus viewportY minus the viewport
    // height: with 768, 96 and 576 that is 96.
    int top = window.surfaceHeight - window.viewportY - window.viewportHeight;
    EXPECT_EQ(frame.at(window.viewportX, top), 0x00FF00u);
    EXPECT_EQ(frame.at(window.viewportX + window.viewportWidth - 1, top + window.viewportHeight - 1), 0x00FF00u);
    // Bars exist only on a side the picture does not fill, so each black check runs only when
    // there is room for a bar there.
    if (top > 0) {
        EXPECT_EQ(frame.at(window.viewportX, top - 1), 0u);
    }
    if (window.viewportX > 0) {
        EXPECT_EQ(frame.at(window.viewportX - 1, top), 0u);
    }

    // The pointer mapping follows: the picture's top-left pixel is game (0, 0).
    const PointerMapping& mapping = window.pointerMapping();
    // The client position of the picture's top-left pixel maps to game (0, 0), so the mapping must
    // account for the bars.
    EXPECT_EQ(gameXForClient(mapping, window.viewportX), 0);
    EXPECT_EQ(gameYForClient(mapping, top), 0);

    clearMemoryLog();
    // Leaving full screen keeps the window at the desktop size it was opened with.
    ASSERT_TRUE(window.toggleFullscreen(false));
    EXPECT_TRUE(logged("OpenGL: toggling to windowed mode"));
    EXPECT_EQ(window.surfaceWidth, desktop.w);
    EXPECT_FALSE(window.fullscreen);
    int width = 0, height = 0;
    SDL_GetWindowSize(window.sdlWindow(), &width, &height);
    EXPECT_EQ(width, desktop.w);
    EXPECT_EQ(height, desktop.h);
}

TEST_F(WindowTest, PointerMovesToGamePositions) {
    open(128, 96, 64, 48);
    // setPointer takes game coordinates. After the pump the pointer reads back (10, 20), not the
    // doubled client pixels.
    window.setPointer(10, 20);
    window.processMessages();
    EXPECT_EQ(window.pointerX(), 10);
    EXPECT_EQ(window.pointerY(), 20);
}

TEST_F(WindowTest, EventsReachTheCallback) {
    open(64, 48, 64, 48);
    listen();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    SDL_PushEvent(&key);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1;
    SDL_PushEvent(&wheel);
    window.processMessages();
    // A key press yields a character event before its key-down. One wheel step of 1 reads as a
    // delta of 120.
    EXPECT_EQ(types(), (std::vector<int>{K_EVENT_KEYCHAR, K_EVENT_KEYDOWN, K_EVENT_WHEEL}));
    EXPECT_EQ(window.lastWheelDelta(), 120);
}

// A touchpad tap: press and release arrive in one pump, so the level is up
// again before the poll reads it; the poll still sees one press.
TEST_F(WindowTest, ATapBetweenTwoPollsReadsAsOnePress) {
    open(64, 48, 64, 48);
    // Both events are queued before the single pump, so the button is already released when the
    // poll runs.
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event tap{};
        tap.button.type = type;
        tap.button.button = SDL_BUTTON_RIGHT;
        SDL_PushEvent(&tap);
    }
    window.processMessages();
    EXPECT_FALSE(pointerButtonDown(0));
    // The right button is index 1. Its press is kept until one poll reports it, and that poll
    // clears it.
    EXPECT_TRUE(pointerButtonDown(1));
    EXPECT_FALSE(pointerButtonDown(1)) << "the next poll sees the release";
}

// A finger as a touch screen reports it: at 0..1 of the window.
void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 1) {
    // The touch device defaults to 1. Passing SDL_MOUSE_TOUCHID makes the event one of SDL's
    // touches copied from the mouse.
    SDL_Event event{};
    event.tfinger.type = type;
    event.tfinger.touchId = touch;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    event.tfinger.pressure = 1;
    SDL_PushEvent(&event);
}

// The first finger of a touch moves the pointer and presses its button;
// the other fingers make gestures only, and the mouse takes the pointer
// back when it moves.
TEST_F(WindowTest, TheFirstFingerOfATouchIsThePointer) {
    open(128, 96, 64, 48); // two client pixels to a game unit
    listen();
    pushFinger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
    pushFinger(SDL_FINGERUP, 7, 0.25f, 0.5f);
    window.processMessages();
    EXPECT_TRUE(window.fingerIsPointer());
    // Finger (0.25, 0.5) in a 128x96 window is client (32, 48), which at two client pixels per
    // unit is game (16, 24).
    EXPECT_EQ(window.pointerX(), 16);
    EXPECT_EQ(window.pointerY(), 24);
    // A full tap of the first finger gives a left press and release, then the tap gesture at the
    // same game position.
    ASSERT_EQ(types(), (std::vector<int>{K_EVENT_MOUSEDOWN, K_EVENT_MOUSEUP, K_EVENT_GESTURE}));
    EXPECT_EQ(events[0].button, 1);
    EXPECT_EQ(events[2].gesture, K_GESTURE_TAP);
    EXPECT_EQ(events[2].x, 16);
    EXPECT_EQ(events[2].y, 24);

    events.clear();
    pushFinger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 4, 0.75f, 0.25f);
    // Finger 3 sits at client (64, 48) while finger 4 moves from (96, 24) to (112, 12). Their
    // distance grows from 40 to 60 pixels, which is a pinch scale of 1.5. Finger 3 starts the new
    // touch, so only its press arrives as a mouse event.
    pushFinger(SDL_FINGERMOTION, 4, 0.875f, 0.125f);
    window.processMessages();
    EXPECT_EQ(window.pointerX(), 32) << "the second finger leaves the pointer alone";
    EXPECT_EQ(window.pointerY(), 24);
    ASSERT_EQ(types(), (std::vector<int>{K_EVENT_MOUSEDOWN, K_EVENT_GESTURE}));
    EXPECT_EQ(events[1].gesture, K_GESTURE_PINCH);
    EXPECT_FLOAT_EQ(events[1].scale, 1.5f);

    SDL_Event motion{};
    motion.motion.type = SDL_MOUSEMOTION;
    SDL_PushEvent(&motion);
    window.processMessages();
    // Any mouse motion hands the pointer back to the mouse.
    EXPECT_FALSE(window.fingerIsPointer());
}

// SDL's copies of one device's input as the other's are left out: a
// touch's mouse events, the mouse's touches.
TEST_F(WindowTest, CopiesOfTouchesAsMouseAndOfTheMouseAsTouchesAreIgnored) {
    open(64, 48, 64, 48);
    listen();
    SDL_Event copy{};
    copy.button.type = SDL_MOUSEBUTTONDOWN;
    // SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a touch. Neither this event nor the
    // mouse-made touch below may press a button or count as a finger.
    copy.button.which = SDL_TOUCH_MOUSEID;
    copy.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&copy);
    pushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
    window.processMessages();
    EXPECT_TRUE(types().empty());
    EXPECT_FALSE(pointerButtonDown(0));
    EXPECT_FALSE(window.takeFingerPress());
    EXPECT_FALSE(window.fingerIsPointer());
}

TEST_F(WindowTest, MessageHookCanSwallowEvents) {
    open(64, 48, 64, 48);
    listen();
    // The hook returning false drops the event, so this quit is never seen. With no hook, the same
    // event requests quit.
    window.messageHook = [](KGameWindow*, const SDL_Event& event) { return event.type != SDL_QUIT; };
    push(SDL_QUIT);
    window.processMessages();
    EXPECT_FALSE(window.quitRequested());
    window.messageHook = nullptr;
    push(SDL_QUIT);
    window.processMessages();
    EXPECT_TRUE(window.quitRequested());
}

TEST_F(WindowTest, CloseRequestsQuit) {
    open(64, 48, 64, 48);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE);
    window.processMessages();
    EXPECT_TRUE(window.quitRequested());
}

TEST_F(WindowTest, FocusChangesSendForegroundEvents) {
    open(64, 48, 64, 48);
    listen();
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    // processMessages returns false once the focus is lost and true when it comes back. Losing the
    // focus in a window sets focusLostWindowed.
    EXPECT_FALSE(window.processMessages());
    EXPECT_FALSE(window.isForeground);
    EXPECT_TRUE(window.focusLostWindowed);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(window.processMessages());
    EXPECT_EQ(types(), (std::vector<int>{K_EVENT_BACKGROUND, K_EVENT_FOREGROUND}));
}

TEST_F(WindowTest, RegainingFocusInFullscreenReappliesIt) {
    open(64, 48, 64, 48);
    listen();
    ASSERT_TRUE(window.toggleFullscreen(true));
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    window.processMessages();
    // In full screen, losing the focus leaves focusLostWindowed unset, and regaining it turns full
    // screen on again.
    EXPECT_FALSE(window.focusLostWindowed) << "full screen minimises instead";
    clearMemoryLog();
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    window.processMessages();
    EXPECT_TRUE(logged("OpenGL: toggling display mode to fullscreen"));
    EXPECT_TRUE(window.fullscreen);
    EXPECT_EQ(types(), (std::vector<int>{K_EVENT_BACKGROUND, K_EVENT_FOREGROUND}));
}

TEST_F(WindowTest, InactiveWindowWaitsForTheFocus) {
    open(64, 48, 64, 48);
    listen();
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    window.frame(true, nullptr, nullptr, nullptr, nullptr); // the frame that lost the focus goes on
    // This frame returned without waiting and left focusLostWindowed false. The next frame is the
    // one that blocks.
    EXPECT_FALSE(window.focusLostWindowed);
    // SDL_PushEvent may be called from another thread, so the regained focus arrives about 100 ms
    // into the second frame's wait.
    std::thread giver([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    });
    int64_t start = clockMs();
    window.frame(true, nullptr, nullptr, nullptr, nullptr);
    int64_t waited = clockMs() - start;
    giver.join();
    // The last frame time must be 0 because the time spent waiting is not recorded as frame time.
    EXPECT_GE(waited, 90);
    EXPECT_TRUE(window.isForeground);
    EXPECT_EQ(types(), (std::vector<int>{K_EVENT_BACKGROUND, K_EVENT_FOREGROUND}));
    EXPECT_EQ(window.timing().history()[window.timing().historyLength() - 1], 0) << "waiting is not frame time";
}

TEST_F(WindowTest, WorkAreaTest) {
    open(64, 48, 64, 48);
    SDL_Rect area{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &area), 0);
    // A size equal to the usable bounds fits, and one pixel more in either direction does not.
    EXPECT_TRUE(window.fitsInWorkArea(area.w, area.h));
    EXPECT_FALSE(window.fitsInWorkArea(area.w + 1, 10));
    EXPECT_FALSE(window.fitsInWorkArea(10, area.h + 1));
}

} // namespace
} // namespace glint::test
