// glint-tool cfg get GAME_DIR KEY: the value of KEY in the game
// configuration exactly as the engine reads it, override file included.
#include "command.h"

#include "app/application.h"
#include "engine/resources/resource.h"
#include "engine/system/system.h"
#include "resource/config/configuration.h"
#include "script/symbols/symbol.h"
#include "script/values/value.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace glint::tool {

namespace {

constexpr const char* kUsage = "glint-tool cfg get GAME_DIR KEY";

// Existence and folder-ness are checked separately to give distinct messages. systemInit takes the
// game folder before resources are initialised and data.pak is mounted, so the configuration below
// is read from the same files the engine would see.
bool startEngineFiles(const char* gameDir) {
    std::error_code error;
    if (!std::filesystem::exists(gameDir, error)) {
        std::fprintf(stderr, "glint-tool cfg: game folder '%s' does not exist\n", gameDir);
        return false;
    }
    if (!std::filesystem::is_directory(gameDir, error)) {
        std::fprintf(stderr, "glint-tool cfg: '%s' is not a folder\n", gameDir);
        return false;
    }
    if (!systemInit(gameDir)) {
        std::fprintf(stderr, "glint-tool cfg: cannot use game folder '%s'\n", gameDir);
        return false;
    }
    resourceInit();
    resourceMountArchive(resolveDataPath("data.pak"));
    return true;
}

// Prints the kind, then the text: e.g. "string Town" or "number 3".
void printValue(const Value& value) {
    if (value.isString()) {
        std::printf("string %s\n", value.symbol()->text);
        return;
    }
    std::printf("number %s\n", valueText(value).c_str());
}

int runCfg(int argc, char** argv) {
    // Exit statuses: 2 for bad arguments or an unusable folder, 1 for a missing key, 0 when the
    // value is printed.
    if (argc != 4 || std::strcmp(argv[1], "get") != 0) {
        std::fprintf(stderr, "usage: %s\n", kUsage);
        return 2;
    }
    if (!startEngineFiles(argv[2]))
        return 2;
    // Symbols are set up before the configuration is loaded and before KEY is looked up by symbol.
    initSymbols();
    MConfiguration config(kGameConfigPath);
    loadGameConfiguration(config);
    // A key that no file mentions was never interned.
    const Value* value = config.find(findSymbol(std::string_view(argv[3])));
    if (!value) {
        std::printf("missing\n");
        return 1;
    }
    printValue(*value);
    return 0;
}

} // namespace

GLINT_TOOL_COMMAND("cfg", kUsage, runCfg);

} // namespace glint::tool
