// The author's tools: their keys, the console and the window title.
#include "dev_tools.h"

#include "app/application.h"
#include "app/run/engine.h"
#include "engine/resources/resource.h"
#include "engine/window/game_window.h"
#include "engine/window/input_event.h"
#include "scene/scene.h"
#include "script/compiler/compiler.h"
#include "script/script_error.h"
#include "script/compiler/script_source.h"

#include <cstdio>
#include <fstream>

namespace glint {

namespace {

// Engine key codes.
constexpr int kKeyLeft = 1, kKeyUp = 2, kKeyDown = 3, kKeyRight = 4, kKeyReturn = 8;
constexpr int kKeyF5 = 15, kKeyF11 = 21, kKeyF12 = 22;
constexpr int kKeyBackspace = 23, kKeyEscape = 25;
constexpr int kKeyGrave = 91; // the key left of 1
constexpr int kKeyEnd = 96, kKeyHome = 97, kKeyDelete = 98;

// say() drops the oldest output lines beyond this count.
constexpr size_t kOutputLines = 200;
// Loading and each run line trim the history from its oldest end to this count.
constexpr size_t kHistoryLines = 200;
constexpr int kTitleFrames = 10; // the title changes at most this often


// These four keys reach the tools whether or not the console is open. Every other key reaches them
// only while it is open.
bool isToolKey(int code) { return code == kKeyF5 || code == kKeyF11 || code == kKeyF12 || code == kKeyGrave; }

// UTF-16 units as UTF-8 (a lone surrogate becomes "?").
void appendCharacter(std::string& text, size_t at, int32_t unit) {
    // Inserts at a byte offset (the cursor) rather than at the end. Example: 'é' (0xE9) becomes
    // the two bytes 0xC3 0xA9. A unit from 0xD800 to 0xDFFF is half of a surrogate pair and has no
    // UTF-8 form on its own.
    std::string bytes;
    if (unit < 0x80) {
        bytes = static_cast<char>(unit);
    } else if (unit < 0x800) {
        bytes += static_cast<char>(0xC0 | (unit >> 6));
        bytes += static_cast<char>(0x80 | (unit & 0x3F));
    } else if (unit >= 0xD800 && unit < 0xE000) {
        bytes = "?";
    } else {
        bytes += static_cast<char>(0xE0 | (unit >> 12));
        bytes += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (unit & 0x3F));
    }
    text.insert(at, bytes);
}

// The start of the UTF-8 character before at.
size_t previousCharacter(const std::string& text, size_t at) {
    // Steps back over continuation bytes (10xxxxxx) to the character's lead byte. At offset 0 it
    // stays at 0, so Backspace and Left do nothing at the start.
    while (at > 0 && (static_cast<unsigned char>(text[--at]) & 0xC0) == 0x80) {
    }
    return at;
}

size_t nextCharacter(const std::string& text, size_t at) {
    // At or past the end it returns the size, so Delete at the end erases nothing and Right stays
    // put.
    if (at >= text.size())
        return text.size();
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

} // namespace

MDevTools* MDevTools::instance_ = nullptr;

// Registers the static hooks, with this object as the error observer's user pointer, and sets the
// watch on the data folder before loading the saved history.
MDevTools::MDevTools(MApplication& app) : app_(app) {
    instance_ = this;
    setScriptFileHook(serveScript);
    setScriptErrorObserver(scriptErrorSeen, this);
    watcher_.start(resolveDataPath("data"));
    loadHistory();
}

MDevTools::~MDevTools() {
    setScriptFileHook(nullptr);
    setScriptErrorObserver(nullptr, nullptr);
    // Clears instance_ only when it still names this object, so it leaves another tools object's
    // registration alone.
    if (instance_ == this)
        instance_ = nullptr;
}

bool MDevTools::takeEvent(const KInputEvent& event) {
    if (event.type == K_EVENT_KEYCHAR) {
        // A negative character carries an engine key code. Each code taken is recorded in
        // takenKeys_ for the rest of the frame.
        if (event.character < 0) {
            const int code = -event.character;
            if (!isToolKey(code) && !console_.open)
                return false;
            takenKeys_.insert(code);
            pressKey(code);
            return true;
        }
        // The grave key also types its own character after the key event. That character is
        // dropped once, so it enters neither the console line nor the game.
        if (swallowChar_ && event.character == swallowChar_) {
            swallowChar_ = 0;
            return true;
        }
        if (!console_.open)
            return false;
        typeCharacter(event.character);
        return true;
    }
    const bool key = event.type == K_EVENT_KEYDOWN || event.type == K_EVENT_KEYUP || event.type == K_EVENT_CHAR;
    // Raw key events are only claimed here, never acted on, under the same rule as key codes.
    return key && (console_.open || isToolKey(event.keyCode));
}

void MDevTools::pressKey(int code) {
    switch (code) {
    case kKeyF5: requestReload(); break;
    case kKeyF12: cycleInspector(); break;
    // swallowChar_ is set both when opening and when closing, because the key types its character
    // either way.
    case kKeyGrave:
        swallowChar_ = '`'; // the key types itself next
        toggleConsole();
        break;
    case kKeyF11: toggleConsole(); break;
    default:
        if (console_.open)
            consoleKey(code);
        break;
    }
}

void MDevTools::cycleInspector() {
    switch (page_) {
    case InspectorPage::Off: page_ = InspectorPage::Hotspots; break;
    case InspectorPage::Hotspots: page_ = InspectorPage::Scene; break;
    case InspectorPage::Scene: page_ = InspectorPage::Hints; break;
    case InspectorPage::Hints: page_ = InspectorPage::Off; break;
    }
    // Any page change marks the hint trace as not fresh.
    hintsFresh_ = false;
}

void MDevTools::toggleConsole() {
    console_.open = !console_.open;
    // Browsing goes back to the new line, so the next Up shows the latest history entry.
    console_.browsing = console_.history.size();
}

void MDevTools::consoleKey(int code) {
    DevConsole& c = console_;
    switch (code) {
    case kKeyEscape: c.open = false; break;
    case kKeyReturn: {
        // The line is copied and cleared before it runs, so the editor is empty whatever the run
        // prints. An empty line runs nothing.
        std::string line = c.line;
        c.line.clear();
        c.cursor = 0;
        if (!line.empty())
            runConsoleLine(line);
        break;
    }
    case kKeyBackspace:
        if (c.cursor > 0) {
            size_t from = previousCharacter(c.line, c.cursor);
            c.line.erase(from, c.cursor - from);
            c.cursor = from;
        }
        break;
    case kKeyDelete: c.line.erase(c.cursor, nextCharacter(c.line, c.cursor) - c.cursor); break;
    case kKeyLeft: c.cursor = previousCharacter(c.line, c.cursor); break;
    case kKeyRight: c.cursor = nextCharacter(c.line, c.cursor); break;
    case kKeyHome: c.cursor = 0; break;
    case kKeyEnd: c.cursor = c.line.size(); break;
    case kKeyUp:
    case kKeyDown:
        // browsing equal to history.size() stands for the new, empty line. Example: with 3
        // entries, Up from 3 shows entry 2 (the latest), and Down from 2 returns to an empty line.
        // At either end the key changes nothing.
        if (code == kKeyUp && c.browsing > 0)
            --c.browsing;
        else if (code == kKeyDown && c.browsing < c.history.size())
            ++c.browsing;
        else
            break;
        c.line = c.browsing < c.history.size() ? c.history[c.browsing] : std::string();
        c.cursor = c.line.size();
        break;
    default: break;
    }
}

void MDevTools::typeCharacter(int32_t character) {
    // Backspace, Tab, Return and Escape type control characters; their keys
    // act on their own.
    if (character < 32 || character == 127)
        return;
    const size_t before = console_.line.size();
    appendCharacter(console_.line, console_.cursor, character);
    // The cursor moves by the bytes inserted, 1 to 3 for one unit.
    console_.cursor += console_.line.size() - before;
}

void MDevTools::runConsoleLine(const std::string& line) {
    say("> " + line);
    // A line equal to the last history entry is not added again. The file is rewritten after every
    // line run.
    if (console_.history.empty() || console_.history.back() != line)
        console_.history.push_back(line);
    if (console_.history.size() > kHistoryLines)
        console_.history.erase(console_.history.begin());
    console_.browsing = console_.history.size();
    saveHistory();
    MEngine* engine = app_.engine();
    // Lines run only when an engine exists, has started and has an active scene. Until then the
    // line is echoed and refused, though it is still kept in history.
    MScene* scene = engine && engine->started ? engine->activeScene() : nullptr;
    if (!scene) {
        say("the game is not running yet");
        return;
    }
    runCommandLine(scene->scope, line.c_str());
}

void MDevTools::say(const std::string& line) {
    console_.output.push_back(line);
    while (console_.output.size() > kOutputLines)
        console_.output.pop_front();
}

// The history lives in the user folder, so it survives between runs.
std::string MDevTools::historyPath() const { return app_.userFolder + "/console_history.txt"; }

void MDevTools::loadHistory() {
    // A missing file leaves the history empty, and blank lines are skipped.
    std::ifstream in(historyPath());
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            console_.history.push_back(line);
    while (console_.history.size() > kHistoryLines)
        console_.history.erase(console_.history.begin());
    console_.browsing = console_.history.size();
}

void MDevTools::saveHistory() const {
    // Rewrites the whole file each time, oldest line first.
    std::ofstream out(historyPath(), std::ios::trunc);
    for (const std::string& line : console_.history)
        out << line << '\n';
}

// A static hook: with no tools object the text is dropped, and a null text prints an empty line.
void MDevTools::printed(const char* text) {
    if (instance_)
        instance_->say(text ? text : "");
}

void MDevTools::scriptErrorSeen(const char* heading, const char* message, const std::string& file, int line,
                                void* user) {
    // user is the pointer given in the constructor.
    auto* self = static_cast<MDevTools*>(user);
    // A console line's errors come from no file: they need no place.
    std::string where;
    // An error is placed as "file:line: " only with a file and a positive line. An error with a
    // file but no line is still kept under that file, without a place.
    if (!file.empty() && line > 0)
        where = file + ":" + std::to_string(line) + ": ";
    self->say(where + heading + ": " + message);
    if (!file.empty())
        self->errorsByFile_[file].push_back(where + message);
}

// Example: "Castle - hall - 16.7 ms". A null or empty scene name reads "no scene".
std::string MDevTools::titleFor(const std::string& gameTitle, const char* activeScene, double frameMs) {
    char time[32];
    std::snprintf(time, sizeof time, "%.1f ms", frameMs);
    return gameTitle + " - " + (activeScene && *activeScene ? activeScene : "no scene") + " - " + time;
}

void MDevTools::updateTitle(MEngine& engine) {
    KGameWindow* window = app_.window();
    // The countdown starts at 0, so the first call builds a title at once, and later ones only
    // every kTitleFrames calls.
    if (!window || --titleCountdown_ > 0)
        return;
    titleCountdown_ = kTitleFrames;
    // The scene is named only while the engine's phase is 0.
    MScene* scene = engine.phase == 0 ? engine.activeScene() : nullptr;
    std::string title = titleFor(app_.windowTitle, scene && scene->name ? scene->name->text : nullptr,
                                 window->timing().averageFrameTime());
    // setTitle is called only when the text has changed.
    if (title != title_) {
        title_ = title;
        window->setTitle(title.c_str());
    }
}

} // namespace glint
