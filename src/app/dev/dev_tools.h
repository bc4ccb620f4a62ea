// The author's live loop (glint GAME_DIR --dev): the game reloads what was
// edited under data/ (the folder is watched; F5 and the headless "reload"
// line force it), F12 shows the inspector over the game, the key left of 1
// or F11 opens a console that runs script lines in the active scene, and
// the window title tells the active scene and the frame's time. Without
// --dev none of this exists and the game sees its keys as always.
//
// A reload restarts the run on the scene the player is in and puts the
// game state back as a saved game would (variables, inventory, tasks,
// changed elements, open close-ups), so everything is read anew: scenes,
// scripts, images, particles, tables and the game configuration. A script
// that no longer compiles is kept at its last good text, and its errors
// stay on screen until a save of the file compiles.
#pragma once

#include "dev_canvas.h"
#include "engine/system/file_watch.h"
#include "game/hints/hints.h"
#include "script/values/value.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace glint {

class MApplication;
class MEngine;
struct KInputEvent;

// F12 steps through them: the hotspots alone, then with the scene stack and
// the tasks, then with the hint engine's reasoning, then off.
enum class InspectorPage { Off, Hotspots, Scene, Hints };

// The console: a line editor with its history and what came out.
struct DevConsole {
    bool open = false;
    std::string line;
    size_t cursor = 0;
    std::vector<std::string> history; // oldest first
    size_t browsing = 0;              // history.size() while editing a new line
    std::deque<std::string> output;   // print output, errors and the lines run
};

class MDevTools {
public:
    explicit MDevTools(MApplication& app);
    ~MDevTools();
    MDevTools(const MDevTools&) = delete;
    MDevTools& operator=(const MDevTools&) = delete;

    // The window's events come here first: the tools' keys, and whatever is
    // typed while the console is open. True when the tools took it.
    bool takeEvent(const KInputEvent& event);
    // After the input poll: keys the tools took leave no edge for the game,
    // and the watcher's changes, F5 and the reload line start a reload.
    void afterInput();
    // The game stands still while the console is open.
    bool holdsGame() const { return console_.open; }
    // After the engine's step: a reloaded run gets its state back; the
    // window title follows the active scene.
    void afterStep();
    // Draw pass 3, before the pointer: the inspector and the errors of
    // scripts that did not compile.
    void draw();
    // Draw pass 3, after the pointer: the console.
    void drawConsole();
    void requestReload() { reloadRequested_ = true; }

    // What the tools show, for tests.
    InspectorPage inspectorPage() const { return page_; }
    const DevConsole& console() const { return console_; }
    const std::vector<std::string>& errorBanner() const { return banner_; }
    // Runs a console line in the active scene as Return does.
    void runConsoleLine(const std::string& line);
    // The window title of a frame: the game's title, the active scene and
    // the frame's time.
    static std::string titleFor(const std::string& gameTitle, const char* activeScene, double frameMs);

    // The script file hook and the observers (one tools object at a time).
    static bool serveScript(const std::string& path, std::string& text);
    static void printed(const char* text);
    static void scriptErrorSeen(const char* heading, const char* message, const std::string& file, int line,
                                void* user);

private:
    // A variable of a scene that a saved game may leave out (the global
    // scene is never saved), carried over a reload by name.
    struct CarriedVariable {
        std::string scene, name;
        Value value; // a number or a string (symbols outlive the run)
    };

    struct Rejected {
        std::string text;                // the saved text that did not compile
        std::vector<std::string> errors; // "PATH:LINE: message"
    };

    // Keys.
    void pressKey(int keyCode);
    void consoleKey(int keyCode);
    void typeCharacter(int32_t character);
    void toggleConsole();
    void cycleInspector();
    void say(const std::string& line);
    void loadHistory();
    void saveHistory() const;
    std::string historyPath() const;

    // Reload (dev_reload.cpp).
    void noticeNewRun(MEngine& engine);
    void pollWatcher();
    void startReload();
    void finishReload(MEngine& engine);
    std::vector<std::string> changedScripts() const;
    // The texts this run read become the ones it falls back on.
    void acceptServedTexts();
    std::string statePath() const;
    void updateBanner();
    void carryVariables(MEngine& engine);
    void restoreVariables(MEngine& engine);

    // Title and hint page.
    void updateTitle(MEngine& engine);
    void weighHints(MEngine& engine);

    static MDevTools* instance_; // the hooks' way back to the one tools object

    MApplication& app_;
    DevCanvas canvas_;
    KFileWatch watcher_;
    DevConsole console_;
    InspectorPage page_ = InspectorPage::Off;
    HintTrace hints_;
    uint32_t hintsTick_ = 0;
    bool hintsFresh_ = false;
    std::set<int> takenKeys_;   // engine key codes taken this frame
    int32_t swallowChar_ = 0;   // the character the key that opened the console types
    int run_ = 0;               // the application's run the tools last saw
    bool runSettled_ = false;   // its loading ended and was looked at
    int titleCountdown_ = 0;
    std::string title_;

    // Reload state.
    bool reloadRequested_ = false;
    bool reloading_ = false;     // a restart is under way
    bool restoring_ = false;     // ... with a game state to put back
    int restarts_ = 0;           // of this reload, counting a second one for rejected texts
    std::string restartScene_;
    std::vector<std::string> openSubScenes_;
    std::vector<CarriedVariable> carried_;
    std::map<std::string, std::string> good_;    // path -> the text the game runs
    std::map<std::string, std::string> served_;  // path -> the text this run read
    std::map<std::string, std::string> saved_;   // path -> the text the file held then
    std::map<std::string, Rejected> rejected_;
    std::map<std::string, std::vector<std::string>> errorsByFile_; // this run's compile errors, "PATH:LINE: message"
    std::vector<std::string> lastReloadErrors_;  // compile errors of changed files in the last accepted reload
    std::vector<std::string> banner_;
};

} // namespace glint
