#include "game_check.h"

#include "app/application.h"
#include "app/run/engine.h"
#include "lint.h"
#include "app/user_identity.h"
#include "engine/resources/resource.h"
#include "engine/system/log.h"
#include "engine/system/system.h"
#include "game/inventory/inventory.h"
#include "text/font_list.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace glint {

namespace {

struct CheckReport {
    std::FILE* out;
    int errors = 0;
    int warnings = 0;
    // A shared script's error repeats for every scene that compiles it.
    std::set<std::string> told;
};

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The engine's located diagnostics begin with "PATH:LINE: ".
bool splitPlace(std::string_view line, std::string& path, std::string& number, std::string_view& text) {
    size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos || line.substr(0, colon).find(' ') != std::string_view::npos)
        return false;
    size_t digits = colon + 1;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
    if (digits == colon + 1 || line.substr(digits, 2) != ": ")
        return false;
    path = line.substr(0, colon);
    number = line.substr(colon + 1, digits - colon - 1);
    text = line.substr(digits + 2);
    return true;
}

// The text without the words that only say what kind of line it is: the
// severity stands in its own place, and the scene of a script error is
// the trace's business (a file compiled into every scene has one error).
std::string_view findingText(std::string_view text) {
    if (startsWith(text, "ERROR in script ")) {
        size_t end = text.find(": ");
        return end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
    }
    for (std::string_view kind : {"ERROR: ", "WARNING: ", "ERROR ", "WARNING "})
        if (startsWith(text, kind))
            return text.substr(kind.size());
    return text;
}

void reportLine(const char* line, void* user) {
    auto* report = static_cast<CheckReport*>(user);
    std::string path, number;
    std::string_view text;
    if (!splitPlace(line, path, number, text)) {
        std::fprintf(report->out, "%s\n", line);
        if (countsAsError(line))
            ++report->errors;
        return;
    }
    const bool warning = startsWith(text, "WARNING");
    std::string finding =
        path + ":" + number + ": " + (warning ? "warning" : "error") + ": " + std::string(findingText(text));
    if (!report->told.insert(finding).second)
        return;
    std::fprintf(report->out, "%s\n", finding.c_str());
    ++(warning ? report->warnings : report->errors);
}

// Every path the run reads, as the game names it ("data/hall/hall.script"):
// most callers resolve their paths against the data path, text files are
// opened with the game path itself.
void noteRead(const char* path, void* user) {
    std::filesystem::path read = std::filesystem::path(path).lexically_normal();
    if (read.is_absolute())
        read = read.lexically_relative(std::filesystem::path(dataPath()).lexically_normal());
    std::string game = read.generic_string();
    if (!game.empty() && !game.starts_with(".."))
        static_cast<std::set<std::string>*>(user)->insert(game);
}

void lint(MEngine& engine, std::set<std::string> readFiles, LintReport& report) {
    LintSources sources;
    LintContext context{engine, sources, report, std::move(readFiles), {}};
    lintMissingFiles(context);
    lintReferences(context);
    lintShadowedTasks(context);
    lintUsesOnItems(context);
    lintUnsavedScenes(context);
    lintRenames(context);
    lintMissingKeys(context);
    lintTextOverflow(context);
    lintUnusedFiles(context);
}

} // namespace

bool countsAsError(const char* line) {
    return *line && *line != ' ' && !startsWith(line, "WARNING") && !startsWith(line, "LOAD ") &&
           !startsWith(line, "UNLOAD ");
}

CheckResult checkGame(std::FILE* out) {
    CheckReport report{out};
    LintReport findings(out);
    std::set<std::string> readFiles;
    setTraceSink(reportLine, &report);
    resourceSetLookupObserver(noteRead, &readFiles);
    size_t scenes = 0;
    {
        MApplication app;
        languageForGame(app.gameConfig); // the per-user folder is not needed
        app.chooseSplashImages();
        app.startEngine();
        MEngine& engine = *app.engine();
        loadFonts(engine.fonts, app.settings.fontsTexturesExt);
        for (MScene* scene : engine.scenes.scenes())
            engine.loadDescription(*scene);
        engine.releaseSceneTexts();
        engine.inventory->build(engine.sceneLoadContext());
        engine.createBuiltInVariables();
        for (MScene* scene : engine.scenes.scenes())
            engine.compileScripts(*scene);
        engine.linkAllScripts();
        scenes = engine.scenes.scenes().size();
        // The lint's own reads and table loads are not the game's.
        resourceSetLookupObserver(nullptr, nullptr);
        setTraceSink(nullptr, nullptr);
        lint(engine, std::move(readFiles), findings);
    }
    std::fprintf(out, "checked %zu scenes: %d errors\n", scenes, report.errors + findings.errors());
    return {report.errors + findings.errors(), report.warnings + findings.warnings()};
}

} // namespace glint
