/*
 * Turns a text script of frame-numbered lines into ScriptedInput entries and plays them at the
 * start of each frame, mostly by pushing SDL events. HeadlessDriver files shots in one multimap
 * and every other entry in inputs_, both keyed by frame. The player calls beginFrame to advance
 * the frame clock, wait for wall time if paced, and play that frame's entries, then calls
 * framePresented, which reads the GL viewport back into PNG shots. The driver keeps the pointer,
 * held buttons, keys and fingers, so later lines such as a touch move or up can refer back to
 * them. runDriven makes the driver an MApplication's driver, frame clock and input source for one
 * run, then detaches it.
 */
#include "headless.h"

#include "app/dev/dev_tools.h"
#include "app/run/engine.h"

#include "engine/images/image_buffer.h"
#include "engine/images/image_handler.h"
#include "engine/render/gl.h"
#include "engine/render/render_state.h"
#include "engine/system/log.h"
#include "engine/system/memory.h"
#include "engine/window/game_window.h"
#include "engine/window/key_map.h"
#include "resource/files/file_util.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <thread>

namespace glint {

namespace {

// "left" gives 0 and "right" gives 1. play turns 0 into SDL_BUTTON_LEFT and any other index into
// SDL_BUTTON_RIGHT. Any other name fails and leaves button as it was.
bool parseButton(const std::string& name, int& button) {
    if (name == "left" || name == "right") {
        button = name == "left" ? 0 : 1;
        return true;
    }
    return false;
}

// Finger ids run from 0 to kFingers - 1; the error text below is built from this bound too.
constexpr int kFingers = 10;

// "touch down X Y [FINGER]", "touch move X Y [FINGER]", "touch up [FINGER]".
bool parseTouch(std::istringstream& rest, ScriptedInput& input, std::string& problem) {
    std::string action;
    rest >> action;
    if (action != "down" && action != "move" && action != "up") {
        problem = "touch needs down, move or up";
        return false;
    }
    // The verb becomes "touchdown", "touchmove" or "touchup", and play sends every verb with the
    // "touch" prefix to touch().
    input.verb = "touch" + action;
    // An up line takes no coordinates: touch() releases the finger where it was last.
    if (action != "up" && !(rest >> input.x >> input.y)) {
        problem = "touch " + action + " needs X Y";
        return false;
    }
    std::string finger;
    if (rest >> finger) {
        char* end = nullptr;
        long number = std::strtol(finger.c_str(), &end, 10);
        // The end check rejects "3x", and the range check rejects "10" or "-1".
        if (*end || finger.empty() || number < 0 || number >= kFingers) {
            problem = "a finger is 0 to " + std::to_string(kFingers - 1) + ", not '" + finger + "'";
            return false;
        }
        input.finger = static_cast<int>(number);
    }
    return true;
}

// One line's verb and arguments; click and key expand to two entries.
bool parseLine(int frame, const std::string& verb, std::istringstream& rest, std::vector<ScriptedInput>& out,
               std::string& problem) {
    ScriptedInput input;
    input.frame = frame;
    input.verb = verb;
    std::string word, extra;
    // A click line becomes three entries: "5 click 10 20" gives a move and a down on frame 5 and
    // an up on frame 6. It returns before the trailing-word check at the end.
    if (verb == "move" || verb == "click") {
        if (!(rest >> input.x >> input.y)) {
            problem = verb + " needs X Y";
            return false;
        }
        if (verb == "click") {
            out.push_back({frame, "move", input.x, input.y, 0, {}});
            out.push_back({frame, "down", 0, 0, 0, {}});
            out.push_back({frame + 1, "up", 0, 0, 0, {}});
            return true;
        }
    } else if (verb == "down" || verb == "up") {
        if (!(rest >> word) || !parseButton(word, input.button)) {
            problem = verb + " needs left or right";
            return false;
        }
    } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
        int virtualKey = 0, sdlKey = 0;
        // The key name is checked here, so play can look it up again without checking.
        if (!(rest >> input.text) || !scriptedKey(input.text, virtualKey, sdlKey)) {
            problem = "unknown key '" + input.text + "'";
            return false;
        }
        // keydown and keyup are kept as one entry each and return before the trailing-word check.
        if (verb != "key")
            return out.push_back(input), true;
        // A key line is a press on frame N and a release on frame N + 1.
        out.push_back({frame, "keydown", 0, 0, 0, input.text});
        out.push_back({frame + 1, "keyup", 0, 0, 0, input.text});
        return true;
    } else if (verb == "pad" || verb == "paddown" || verb == "padup") {
        // Pad names must be ones SDL's controller name lookup knows. pad() converts them again, so
        // they are checked at parse time.
        if (!(rest >> input.text) ||
            SDL_GameControllerGetButtonFromString(input.text.c_str()) == SDL_CONTROLLER_BUTTON_INVALID) {
            problem = "unknown pad button '" + input.text + "'";
            return false;
        }
        if (verb != "pad")
            return out.push_back(input), true;
        out.push_back({frame, "paddown", 0, 0, 0, input.text});
        out.push_back({frame + 1, "padup", 0, 0, 0, input.text});
        return true;
    } else if (verb == "padaxis") {
        if (!(rest >> input.text) ||
            SDL_GameControllerGetAxisFromString(input.text.c_str()) == SDL_CONTROLLER_AXIS_INVALID) {
            problem = "unknown pad axis '" + input.text + "'";
            return false;
        }
        // The axis value is stored in x, and pad() casts it to Sint16. Here it is held to the
        // Sint16 range.
        if (!(rest >> input.x) || input.x < -32768 || input.x > 32767) {
            problem = "padaxis needs a value from -32768 to 32767";
            return false;
        }
    } else if (verb == "text") {
        // The typed text is the rest of the line after leading blanks, inner spaces included.
        // withoutComment keeps any "#" in it.
        std::getline(rest >> std::ws, input.text);
        if (input.text.empty()) {
            problem = "text needs a string";
            return false;
        }
        return out.push_back(input), true;
    } else if (verb == "focus") {
        if (!(rest >> input.text) || (input.text != "lost" && input.text != "gained")) {
            problem = "focus needs lost or gained";
            return false;
        }
    } else if (verb == "touch") {
        if (!parseTouch(rest, input, problem))
            return false;
    } else if (verb == "shot" || verb == "save" || verb == "load" || verb == "wait") {
        // A path is one word: >> stops at the first blank. The constructor makes these paths
        // absolute.
        if (!(rest >> input.text)) {
            problem = verb + " needs a path";
            return false;
        }
    } else if (verb == "memory") {
        // memory takes an optional label, possibly empty, which play prints with the numbers.
        std::getline(rest >> std::ws, input.text);
        return out.push_back(input), true;
    } else if (verb != "quit" && verb != "reload") {
        problem = "unknown verb '" + verb + "'";
        return false;
    }
    // A word left over rejects the line: "4 move 1 2 3" gives "unexpected '3'".
    if (rest >> extra) {
        problem = "unexpected '" + extra + "'";
        return false;
    }
    out.push_back(input);
    return true;
}

// The scancode is derived from the keycode, so code that reads either field sees the same key.
// Modifiers stay zero from the value-initialised event.
SDL_Event keyEvent(Uint32 type, int sdlKey, Uint32 windowId) {
    SDL_Event event{};
    event.key.type = type;
    event.key.windowID = windowId;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sdlKey;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(sdlKey);
    return event;
}

// The device the touch lines play on; SDL numbers real ones from 1 too.
constexpr SDL_TouchID kHeadlessTouchScreen = 1;

// With no current window, or one without an SDL window, the id is 0.
Uint32 windowId() {
    KGameWindow* window = KGameWindow::current();
    return window && window->sdlWindow() ? SDL_GetWindowID(window->sdlWindow()) : 0;
}

} // namespace

// The lookup tries the named table first, then one lowercase letter, one digit, and f1 to f12,
// each by offset from the first code of its run. "left" here is the arrow key; parseButton's
// "left" is the mouse button, and the verb decides which one is meant.
bool scriptedKey(const std::string& name, int& virtualKey, int& sdlKey) {
    struct Named {
        const char* name;
        int virtualKey;
        int sdlKey;
    };
    static const Named named[] = {
        {"escape", vk::Escape, SDLK_ESCAPE}, {"space", vk::Space, SDLK_SPACE}, {"return", vk::Return, SDLK_RETURN},
        {"tab", vk::Tab, SDLK_TAB},          {"backspace", vk::Back, SDLK_BACKSPACE}, {"left", vk::Left, SDLK_LEFT},
        {"right", vk::Right, SDLK_RIGHT},    {"up", vk::Up, SDLK_UP},                 {"down", vk::Down, SDLK_DOWN},
        {"grave", vk::Oem3, SDLK_BACKQUOTE}, {"delete", vk::Delete, SDLK_DELETE},
        {"home", vk::Home, SDLK_HOME},       {"end", vk::End, SDLK_END},
        {"shift", vk::LShift, SDLK_LSHIFT},
    };
    for (const Named& key : named) {
        if (name == key.name) {
            virtualKey = key.virtualKey;
            sdlKey = key.sdlKey;
            return true;
        }
    }
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        virtualKey = vk::LetterA + (name[0] - 'a');
        sdlKey = SDLK_a + (name[0] - 'a');
        return true;
    }
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        virtualKey = vk::Digit0 + (name[0] - '0');
        sdlKey = SDLK_0 + (name[0] - '0');
        return true;
    }
    if (name.size() >= 2 && name[0] == 'f') {
        int number = std::atoi(name.c_str() + 1);
        // atoi plus the round trip: "f1" passes, "f01" parses to 1 but differs from "f1" and
        // fails, "fx" gives 0, and "f13" is out of range.
        if (number >= 1 && number <= 12 && name == "f" + std::to_string(number)) {
            virtualKey = vk::F1 + number - 1;
            sdlKey = SDLK_F1 + number - 1;
            return true;
        }
    }
    return false;
}

namespace {

// "#" starts a comment, except in the typed text of a text line, where
// script lines name their variables with it.
std::string withoutComment(const std::string& line) {
    // "3 text #score" stays whole, while "3 move 1 2 # go" is cut to "3 move 1 2 ". A "#" in the
    // frame word cuts even a text line there.
    std::istringstream words(line);
    std::string frame, verb;
    if (words >> frame >> verb && verb == "text" && frame.find('#') == std::string::npos)
        return line;
    return line.substr(0, line.find('#'));
}

} // namespace

// Parsing stops at the first bad line with "line N: problem". Entries from earlier lines are
// already appended to out, and out is never cleared. Blank and comment-only lines are skipped but
// still counted.
bool parseInputScript(const std::string& text, std::vector<ScriptedInput>& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = withoutComment(line);
        std::istringstream words(line);
        std::string frameText, verb;
        if (!(words >> frameText))
            continue;
        char* end = nullptr;
        long frame = std::strtol(frameText.c_str(), &end, 10);
        std::string problem;
        // Frames run from 1 to 1000000000, so the cast to int below is exact. The end check
        // rejects "5a".
        if (*end || frame < 1 || frame > 1000000000)
            problem = "frame numbers count from 1, not '" + frameText + "'";
        else if (!(words >> verb))
            problem = "a verb must follow the frame";
        else
            parseLine(static_cast<int>(frame), verb, words, out, problem);
        if (!problem.empty()) {
            error = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
    }
    return true;
}

namespace {

// Shot paths count from the folder the player was started in: the player
// moves into the game's folder before the first frame.
std::string fromStartFolder(const std::string& path) {
    std::error_code error;
    // The error_code form does not throw; on failure the path is kept as written. It must run
    // before the player changes folder, which is why the constructor calls it.
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

} // namespace

HeadlessDriver::HeadlessDriver(const PlayerOptions& options, std::vector<ScriptedInput> inputs)
    : frames_(options.frames), frameMs_(options.frameMs) {
    const char* audio = std::getenv("SDL_AUDIODRIVER");
    // Pacing is on only when SDL_AUDIODRIVER is exactly "disk".
    paced_ = audio && std::string_view(audio) == "disk";
    for (ScriptedInput& input : inputs) {
        // Shots are kept apart from inputs, because they are taken after the frame is presented
        // rather than played before it.
        if (input.verb == "shot") {
            shots_.emplace(input.frame, fromStartFolder(input.text));
            continue;
        }
        // Only file paths are made absolute; key names and typed text stay as written.
        if (input.verb == "save" || input.verb == "load" || input.verb == "wait")
            input.text = fromStartFolder(input.text);
        inputs_.emplace(input.frame, std::move(input));
    }
    // Shots from the options join the scripted ones, and one frame may hold several.
    for (const ShotRequest& shot : options.shots)
        shots_.emplace(shot.frame, fromStartFolder(shot.path));
}

void HeadlessDriver::beginFrame(int frame) {
    // now_ is the game's clock: each frame adds exactly frameMs_, whatever the wall clock did.
    now_ += frameMs_;
    renderState.pixelsUnseen = !drawsEveryFrame && shots_.count(frame) == 0;
    // Pacing waits before the inputs play, so they are sent at their frame's wall time.
    if (paced_)
        waitForRealTime(frame);
    // Entries with equal keys keep their insertion order in a multimap, so a click's move plays
    // before its down.
    auto [first, last] = inputs_.equal_range(frame);
    for (auto it = first; it != last; ++it)
        play(it->second);
}

// A captured mix plays in real time: frames wait for the wall clock, so
// that what is heard matches the game time (a slow machine only stretches
// it).
void HeadlessDriver::waitForRealTime(int frame) {
    auto now = std::chrono::steady_clock::now();
    // Frame 1 sets the pacing origin. Frame N sleeps until origin + (N - 1) × frameMs_: with 10 ms
    // frames, frame 101 waits until 1000 ms after frame 1. A frame already late does not sleep.
    // The 64-bit cast keeps the product from overflowing int.
    if (frame <= 1)
        pacingStart_ = now;
    std::this_thread::sleep_until(pacingStart_ + std::chrono::milliseconds(static_cast<int64_t>(frame - 1) * frameMs_));
}

// Branches that push their own events, or that need none, return early. The others fill event and
// reach the single push at the end.
void HeadlessDriver::play(const ScriptedInput& input) {
    SDL_Event event{};
    Uint32 window = windowId();
    if (input.verb == "move") {
        pointerX_ = input.x;
        pointerY_ = input.y;
        // The fields follow SDL_MouseMotionEvent's order (type, timestamp, window, which, state,
        // x, y, xrel, yrel), so relative motion is sent as zero.
        event.motion = {SDL_MOUSEMOTION, 0, window, 0, 0, input.x, input.y, 0, 0};
    } else if (input.verb == "down" || input.verb == "up") {
        bool down = input.verb == "down";
        // buttons_ is indexed by the parsed button, 0 or 1.
        buttons_[input.button] = down;
        event.button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = window;
        event.button.button = input.button == 0 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        // Button events take the position of the last move line.
        event.button.x = pointerX_;
        event.button.y = pointerY_;
    } else if (input.verb == "keydown" || input.verb == "keyup") {
        int virtualKey = 0, sdlKey = 0;
        // The result is ignored because the name was checked at parse time. keys_ holds the
        // virtual keys now down.
        scriptedKey(input.text, virtualKey, sdlKey);
        bool down = input.verb == "keydown";
        if (down)
            keys_.insert(virtualKey);
        else
            keys_.erase(virtualKey);
        event = keyEvent(down ? SDL_KEYDOWN : SDL_KEYUP, sdlKey, window);
    } else if (input.verb == "text") {
        // A text event holds at most 31 bytes; longer texts come in pieces,
        // as an input method sends them.
        for (size_t at = 0; at < input.text.size();) {
            // At most SDL_TEXTINPUTEVENT_TEXT_SIZE - 1 bytes go in a piece. The piece is
            // value-initialised, so its text stays NUL-terminated.
            size_t length = std::min<size_t>(input.text.size() - at, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut steps back onto a
            // character start. For example, if byte 31 continues a character that began at byte
            // 30, the piece is 30 bytes long.
            while (at + length < input.text.size() && length > 0 &&
                   (static_cast<unsigned char>(input.text[at + length]) & 0xC0) == 0x80)
                --length; // never split a character
            SDL_Event piece{};
            piece.text.type = SDL_TEXTINPUT;
            piece.text.windowID = window;
            std::memcpy(piece.text.text, input.text.data() + at, length);
            SDL_PushEvent(&piece);
            at += length;
        }
        return;
    } else if (input.verb == "focus") {
        event.window.type = SDL_WINDOWEVENT;
        event.window.windowID = window;
        event.window.event = input.text == "gained" ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    } else if (input.verb == "quit") {
        // quit sends no event; finished() reports true from now on.
        quit_ = true;
        return;
    } else if (input.verb == "save" || input.verb == "load") {
        saveOrLoad(input);
        return;
    } else if (input.verb == "memory") {
        KMemoryUse use = memoryUse();
        std::printf("memory %s: heap %llu kB, resident %llu kB\n", input.text.c_str(),
                    static_cast<unsigned long long>(use.heapBytes / 1024),
                    static_cast<unsigned long long>(use.residentKb));
        // The flush puts the line out at once, even when stdout is a pipe.
        std::fflush(stdout);
        return;
    } else if (input.verb == "reload") {
        // This only marks the reload as requested. It starts when the dev tools next look after
        // input, and only if the application has dev tools.
        if (app && app->devTools)
            app->devTools->requestReload();
        return;
    } else if (input.verb == "wait") {
        waitForFile(input);
        return;
    } else if (input.verb.rfind("touch", 0) == 0) {
        touch(input);
        return;
    } else if (input.verb.rfind("pad", 0) == 0) {
        pad(input);
        return;
    }
    SDL_PushEvent(&event);
}

// A finger as a touch screen reports it: down where it touches, moves with
// the distance moved, up where it was last; positions as 0..1 of the window.
void HeadlessDriver::touch(const ScriptedInput& input) {
    KGameWindow* window = KGameWindow::current();
    // Without a window, positions cannot be mapped, so the line is dropped without a message.
    if (!window)
        return;
    auto known = fingers_.find(input.finger);
    const bool down = input.verb == "touchdown";
    // A down for a finger already down, or a move or up for a finger not down, is refused with a
    // warning: "touch up 2" with no finger 2 down is one case.
    if (down == (known != fingers_.end())) {
        std::fprintf(stderr, "headless: finger %d is %s down at frame %d; the line is left out\n", input.finger,
                     down ? "already" : "not", input.frame);
        return;
    }
    SDL_Event event{};
    SDL_TouchFingerEvent& finger = event.tfinger;
    finger.type = down ? SDL_FINGERDOWN : input.verb == "touchmove" ? SDL_FINGERMOTION : SDL_FINGERUP;
    finger.touchId = kHeadlessTouchScreen;
    finger.fingerId = input.finger;
    finger.pressure = 1;
    finger.windowID = windowId();
    if (finger.type == SDL_FINGERUP) {
        // Up reports the stored last position and forgets the finger.
        finger.x = known->second.first;
        finger.y = known->second.second;
        fingers_.erase(known);
    } else {
        // fingerAtGame maps game coordinates to the window fraction a touch event carries.
        window->fingerAtGame(input.x, input.y, &finger.x, &finger.y);
        if (!down) {
            // A move's deltas are measured from the finger's stored last position, in the same
            // fractions.
            finger.dx = finger.x - known->second.first;
            finger.dy = finger.y - known->second.second;
        }
        fingers_[input.finger] = {finger.x, finger.y};
    }
    SDL_PushEvent(&event);
}

namespace {

// The pad keeps its own hold on SDL's joysticks, so that it outlives the
// window's.
void detachPad(SDL_Joystick* pad) {
    // The instance id is read before the handle is closed. The matching device index is then
    // detached, and the subsystem quit balances the init in pad().
    if (!pad)
        return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
    SDL_JoystickClose(pad);
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
        if (SDL_JoystickGetDeviceInstanceID(index) == id)
            SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

} // namespace

HeadlessDriver::~HeadlessDriver() { detachPad(pad_); }

// A gamepad of SDL's own, plugged in at the first pad line: the player
// finds it as it finds a real one, and reads its buttons through SDL's
// mapping.
void HeadlessDriver::pad(const ScriptedInput& input) {
    // The first pad line plugs the pad in; a pad that fails to plug in is tried again at the next
    // line.
    if (!pad_) {
        // The offscreen window never has the focus, and SDL drops what a
        // pad does while no window of the program has it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
            std::fprintf(stderr, "headless: no pad can be plugged in (%s)\n", SDL_GetError());
            return;
        }
        // A controller-typed device with every SDL controller axis and button, so the axis and
        // button enums can serve directly as its indexes below.
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "headless pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        pad_ = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        if (!pad_) {
            std::fprintf(stderr, "headless: no pad can be plugged in (%s)\n", SDL_GetError());
            // Undoes this call's subsystem init, so a failed plug-in leaves no extra hold.
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
            return;
        }
    }
    if (input.verb == "padaxis") {
        const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(input.text.c_str());
        SDL_JoystickSetVirtualAxis(pad_, axis, static_cast<Sint16>(input.x));
        return;
    }
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(input.text.c_str());
    SDL_JoystickSetVirtualButton(pad_, button, input.verb == "paddown" ? SDL_PRESSED : SDL_RELEASED);
}

// The game state as a profile file, written or read between two frames. A
// load begins at the start of the game, in the scene the player is in.
void HeadlessDriver::saveOrLoad(const ScriptedInput& input) {
    MEngine* engine = app ? app->engine() : nullptr;
    // A load after the run has left its start hands over to a fresh run first. engine is fetched
    // again because that run has a new engine.
    if (engine && input.verb == "load" && engine->started && !engine->atStart()) {
        app->goOnInFreshRun(engine->handOver(engine->destination(), false));
        engine = app->engine();
    }
    // writeProfileFile returns true on success, while readProfileFile returns 0. Both failures are
    // counted in failedSaves_.
    bool ok = engine && (input.verb == "save" ? engine->writeProfileFile(input.text)
                                              : engine->readProfileFile(input.text, true) == 0);
    if (!ok) {
        std::fprintf(stderr, "headless: %s %s failed at frame %d\n", input.verb.c_str(), input.text.c_str(),
                     input.frame);
        ++failedSaves_;
    }
}

#ifdef __EMSCRIPTEN__
// A page cannot stand still (a frame that waits holds the whole page), and
// no other program writes into its files: a missing file fails at once.
constexpr bool kFilesMayStillCome = false;
#else
// Elsewhere, another program may still create the file, so waitForFile keeps polling.
constexpr bool kFilesMayStillCome = true;
#endif

// The run stands still until another program makes the file (a test that
// edits the game between two frames), a minute at most.
void HeadlessDriver::waitForFile(const ScriptedInput& input) {
    // The file is polled every 10 ms for up to a minute. If exists reports an error, it returns
    // false, so an error counts as not yet there. Giving up counts a failure and ends the run.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    std::error_code error;
    while (!std::filesystem::exists(input.text, error)) {
        if (!kFilesMayStillCome || std::chrono::steady_clock::now() > giveUp) {
            std::fprintf(stderr, "headless: waited in vain for %s at frame %d\n", input.text.c_str(), input.frame);
            ++failedWaits_;
            quit_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Reports the last moved position kept by the driver, not SDL's.
void HeadlessDriver::pointer(int* x, int* y) {
    *x = pointerX_;
    *y = pointerY_;
}

// A frame count of 0 or less sets no limit; with 100, the run finishes at frame 100.
bool HeadlessDriver::finished(int frame) { return quit_ || (frames_ > 0 && frame >= frames_); }

void HeadlessDriver::framePresented(int frame, KGameWindow& window) {
    auto [first, last] = shots_.equal_range(frame);
    for (auto it = first; it != last; ++it)
        writeShot(window, it->second);
}

void HeadlessDriver::writeShot(KGameWindow& window, const std::string& path) {
    // A failed read or write is counted in failedShots_, and the run goes on.
    if (!writePicture(readPicture(window), path))
        ++failedShots_;
}

Picture readPicture(KGameWindow& window) {
    Picture picture;
    const int width = window.viewportWidth, height = window.viewportHeight;
    // An empty viewport gives an empty picture, which writePicture refuses.
    if (width <= 0 || height <= 0)
        return picture;
    std::vector<uint32_t> rows(static_cast<size_t>(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL_BGRA with the reversed 8_8_8_8 type packs each pixel as one 0xAARRGGBB integer. Pack
    // alignment 1 keeps rows tightly packed.
    glReadPixels(window.viewportX, window.viewportY, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    // GL rows run bottom to top; the surface has no alpha of its own.
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(rows.size());
    // Rows are flipped: with a height of 480, picture row 0 comes from GL row 479. OR-ing in
    // 0xFF000000 makes every pixel opaque.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.pixels[static_cast<size_t>(y) * width + x] =
                rows[static_cast<size_t>(height - 1 - y) * width + x] | 0xFF000000u;
    }
    return picture;
}

bool writePicture(const Picture& picture, const std::string& path) {
    // The pixels are copied into the shared imagePixelBuffer, which the encoder reads; the size
    // check comes first.
    bool written = imageFitsPixelBuffer("Shot", picture.width, picture.height) && !picture.pixels.empty();
    uint8_t* png = nullptr;
    size_t size = 0;
    std::FILE* file = nullptr;
    if (written) {
        std::copy(picture.pixels.begin(), picture.pixels.end(), imagePixelBuffer);
        KImageInfo info;
        info.width = static_cast<uint32_t>(picture.width);
        info.height = static_cast<uint32_t>(picture.height);
        info.hasAlpha = 1;
        info.isUncompressed = 1;
        // The file is opened only after the encoding succeeds, and a short write counts as
        // failure.
        written = imageHandlerForFormat(K_IMAGE_PNG)->encode(&png, &size, &info, 0) &&
                  (file = openFileUtf8(path.c_str(), "wb")) && std::fwrite(png, 1, size, file) == size;
    }
    // A failing fclose also fails the shot, because buffered bytes may be lost on close.
    if (file && std::fclose(file) != 0)
        written = false;
    delete[] png;
    if (!written)
        logMessage("Headless: cannot write the shot '%s', ERROR", path.c_str());
    return written;
}

void holdDisplay() {
    // The static initialiser runs once per process, so the video subsystem is initialised at most
    // once. A failure is logged again at every call.
    static const bool held = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!held)
        logMessage("System: the display could not be held open (%s)", SDL_GetError());
}

// The driver serves as driver, frame clock and input source for this one MApplication, and each
// link is undone after the run. pixelsUnseen is reset so it does not stay set afterwards.
bool runDriven(HeadlessDriver& driver, bool streaming, const std::string& userFolder, bool readAloud) {
    MApplication app;
    app.build.streaming = streaming;
    if (readAloud)
        app.readAloud.turnOnForRun();
    app.chooseIdentity();
    if (!userFolder.empty())
        app.userFolder = userFolder;
    app.driver = &driver;
    app.frameClock = &driver;
    driver.app = &app;
    setInputSource(&driver);
    bool ran = app.run();
    setInputSource(nullptr);
    driver.app = nullptr;
    renderState.pixelsUnseen = false;
    return ran;
}

} // namespace glint
