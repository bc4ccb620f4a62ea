/*
 * Reads the command-line arguments of the player and of the prove command into option structs, and
 * returns false with one message in error at the first problem found. Each parser reads the
 * arguments once, from left to right: an option that takes a value uses up the argument after it,
 * and an argument that does not start with '-' is the game folder, which may be given only once.
 * Combinations that depend on other options are checked only after the loop, so the order of the
 * options does not matter. asksForHelp looks for a help flag anywhere in the arguments, apart from
 * either parser.
 */
#include "command_line.h"

#include <cerrno>
#include <cstdlib>

namespace glint {

const char* const kPlayerUsage =
    "usage: glint [GAME_DIR] [-streaming] [--dev] [--read-aloud] [--headless [--frames N] [--frame-ms MS] "
    "[--input FILE] [--shot FRAME:PATH]...]\n       glint check GAME_DIR [--strict]\n       glint prove GAME_DIR "
    "[--input FILE] [--steps N] [--shots DIR] [--saves] [--keys] [--verbose] [--read-aloud]\n"
    "       glint --help | --version";

const char* const kProveUsage =
    "usage: glint prove GAME_DIR [--input FILE] [--steps N] [--shots DIR] [--saves] [--keys] [--verbose] [--read-aloud]\n"
    "       glint prove NEW_GAME_DIR --saves-from OLD_GAME_DIR [--input FILE] [--every N] [--steps N] [--verbose]";

namespace {

// Accepts only a decimal number from 1 to 1000000000 and writes out only then: "12" gives 12,
// while "0", "12x" (end stops at 'x') and "-3" fail. A sign is refused up front, although strtol
// itself would read one.
bool positiveNumber(const std::string& text, int& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return false;
    char* end = nullptr;
    // Cleared first, so that only an ERANGE from this strtol call counts.
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    if (*end || errno || value <= 0 || value > 1000000000)
        return false;
    out = static_cast<int>(value);
    return true;
}

bool parseShot(const std::string& text, ShotRequest& shot) {
    // Splits at the first colon, so "30:shots/a:b.png" gives frame 30 and the path
    // "shots/a:b.png". "30:" fails because its path is empty, and so does a text without a colon.
    size_t colon = text.find(':');
    return colon != std::string::npos && positiveNumber(text.substr(0, colon), shot.frame) &&
           !(shot.path = text.substr(colon + 1)).empty();
}

} // namespace

bool asksForHelp(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h")
            return true;
    }
    return false;
}

bool parsePlayerArguments(const std::vector<std::string>& arguments, PlayerOptions& options, std::string& error) {
    bool headlessOption = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // On success it moves i past the value, so the loop does not read that value again as an
        // argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size()) {
                error = argument + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (argument == "-streaming") {
            options.streaming = true;
        } else if (argument == "--dev") {
            options.dev = true;
        } else if (argument == "--read-aloud") {
            options.readAloud = true;
        } else if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--frames" || argument == "--frame-ms") {
            if (!value(text))
                return false;
            // One branch serves both options and fills frames or frameMs, depending on which one
            // was given.
            if (!positiveNumber(text, argument == "--frames" ? options.frames : options.frameMs)) {
                error = argument + " takes a positive number, not '" + text + "'";
                return false;
            }
            // Remembered rather than checked here, because --headless may come after these
            // options.
            headlessOption = true;
        } else if (argument == "--input") {
            if (!value(options.inputFile))
                return false;
            headlessOption = true;
        } else if (argument == "--shot") {
            ShotRequest shot;
            if (!value(text))
                return false;
            if (!parseShot(text, shot)) {
                error = "--shot takes FRAME:PATH, not '" + text + "'";
                return false;
            }
            options.shots.push_back(shot);
            headlessOption = true;
        } else if (!argument.empty() && argument[0] == '-') {
            error = "unknown option '" + argument + "'";
            return false;
        } else if (options.gameDir.empty()) {
            options.gameDir = argument;
        } else {
            error = "more than one game folder given";
            return false;
        }
    }
    // Any one of the headless-only options is enough to fail without --headless, even if the value
    // itself was valid.
    if (headlessOption && !options.headless) {
        error = "--frames, --frame-ms, --input and --shot need --headless";
        return false;
    }
    return true;
}

bool parseProveArguments(const std::vector<std::string>& arguments, ProveOptions& options, std::string& error) {
    // Set before the loop: prove always runs without a window, and no option turns that off.
    options.player.headless = true;
    bool everyGiven = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool takesValue = argument == "--input" || argument == "--steps" || argument == "--shots" ||
                                argument == "--saves-from" || argument == "--every";
        // Checked once for every option that takes a value, so the branches below can use
        // arguments[++i] without a bounds check. When one of these options is given twice, the
        // last value wins.
        if (takesValue && i + 1 >= arguments.size()) {
            error = argument + " needs a value";
            return false;
        }
        if (argument == "--input") {
            options.player.inputFile = arguments[++i];
        } else if (argument == "--shots") {
            options.shotsDir = arguments[++i];
        } else if (argument == "--saves") {
            options.saves = true;
        } else if (argument == "--saves-from") {
            options.savesFrom = arguments[++i];
        } else if (argument == "--every") {
            const std::string& text = arguments[++i];
            if (!positiveNumber(text, options.every)) {
                error = "--every takes a positive number, not '" + text + "'";
                return false;
            }
            everyGiven = true;
        } else if (argument == "--keys") {
            options.keys = true;
        } else if (argument == "--verbose") {
            options.verbose = true;
        } else if (argument == "--read-aloud") {
            options.player.readAloud = true;
        } else if (argument == "--steps") {
            const std::string& text = arguments[++i];
            if (!positiveNumber(text, options.steps)) {
                error = "--steps takes a positive number, not '" + text + "'";
                return false;
            }
        } else if (!argument.empty() && argument[0] == '-') {
            error = "unknown option '" + argument + "'";
            return false;
        } else if (options.player.gameDir.empty()) {
            options.player.gameDir = argument;
        } else {
            error = "more than one game folder given";
            return false;
        }
    }
    if (options.player.gameDir.empty()) {
        error = "the game folder is missing";
        return false;
    }
    // A separate flag is needed because options.every may already hold a default, so its value
    // alone does not show whether --every was given.
    if (everyGiven && options.savesFrom.empty()) {
        error = "--every goes with --saves-from";
        return false;
    }
    // Comparing old saves is its own mode. It cannot be combined with --saves or --shots, even
    // when both are given with valid values.
    if (!options.savesFrom.empty() && (options.saves || !options.shotsDir.empty())) {
        error = "--saves-from goes without --saves and --shots";
        return false;
    }
    return true;
}

} // namespace glint
