// The input poll of a real window touched by fingers: the pointer finger's
// press, position and which device leads.
#include "support/gl_test_support.h"

#include "app/input/input_state.h"

#include <SDL.h>

namespace glint::test {
namespace {

void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event event{};
    event.tfinger.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    event.tfinger.pressure = 1;
    SDL_PushEvent(&event);
}

using FingerPollTest = GlWindowTest;

// A tap within one pump: the first poll reads the press at the finger, the
// next the release.
TEST_F(FingerPollTest, ATapBetweenTwoPollsReadsAsOnePress) {
    open(128, 96, 64, 48);
    pushFinger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
    pushFinger(SDL_FINGERUP, 7, 0.25f, 0.5f);
    window.processMessages();
    InputReading first = readPlatformInput(&window);
    EXPECT_TRUE(first.buttons[0]);
    EXPECT_TRUE(first.fingerInput);
    EXPECT_EQ(first.pointerX, 16);
    EXPECT_EQ(first.pointerY, 24);
    InputReading second = readPlatformInput(&window);
    EXPECT_FALSE(second.buttons[0]);
    EXPECT_TRUE(second.fingerInput) << "the finger lifted is still the latest pointer input";
}

// A finger held while the window loses the focus: its lift may never come,
// so the button must not stay down; the mouse then leads again.
TEST_F(FingerPollTest, LosingTheFocusLiftsTheFingerAndTheMouseTakesOver) {
    open(64, 48, 64, 48);
    pushFinger(SDL_FINGERDOWN, 2, 0.5f, 0.5f);
    window.processMessages();
    EXPECT_TRUE(readPlatformInput(&window).buttons[0]);
    EXPECT_TRUE(readPlatformInput(&window).buttons[0]) << "held";
    SDL_Event lost{};
    lost.window.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&lost);
    window.processMessages();
    EXPECT_FALSE(readPlatformInput(&window).buttons[0]);

    SDL_Event motion{};
    motion.motion.type = SDL_MOUSEMOTION;
    SDL_PushEvent(&motion);
    window.processMessages();
    EXPECT_FALSE(readPlatformInput(&window).fingerInput);
}

} // namespace
} // namespace glint::test
