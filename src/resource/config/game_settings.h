// The game's identity and build choices as read from the game
// configuration once per process, with their defaults.
#pragma once

#include <string>

namespace glint {

class MConfiguration;
class Scope;

struct GameSettings {
    float screenW = 640;  // BuildScreenW: width of the game area
    float screenH = 480;  // BuildScreenH
    int windowWidth = 640; // integer parts of the game area
    int windowHeight = 480;
    float centerX = 320;
    float centerY = 240;
    bool isSurvey = false;    // BuildIsSurvey
    bool forPortals = false;  // BuildForPortals
    int touchPlatformLevel = 0; // BuildForTouchPlatform; 2 and 3 choose viewport layouts
    const char* texturesExt = "dds";       // BuildTexturesExt
    const char* atlasTexturesExt = "dds";  // first item of BuildAtlasTexturesExtensions
    const char* fontsTexturesExt = "dds";  // first item of BuildFontsTexturesExtensions
    const char* soundsExt = "ogg";         // first item of BuildSoundsExtensions
    const char* musicExt = "ogg";          // first item of BuildMusicExtensions
    const char* titleName = "Title";       // BuildTitleName
    const char* gameName = "Game";         // BuildGameName
    const char* developerName = "Quorvian"; // BuildDeveloperName
    int touchTooltipOffsetX = 0;           // BuildTouchTooltipOffsetX
    int touchTooltipOffsetY = 0;           // BuildTouchTooltipOffsetY
    const char* profilesListExt = "sav";   // BuildProfilesListExt
    const char* savegameExt = "profile";   // BuildSavegameExt
    const char* inventoryLocalizationPrefix = "item_"; // BuildInventoryLocalizationPrefix
    bool supportOldStyleScenes = false;    // BuildSupportOldStyleScenes
    bool mergeTextKeyAndText = true;       // BuildMergeTextKeyAndText
    bool reportNonSerializableVariables = true; // BuildReportNonSerializableVariables
    bool clickAfterLoading = false;        // BuildClickAfterLoading
    int forceAspectRatio = -1;             // BuildForceAspectRatio; 0 or more forces the option
    int defaultAspectRatio = -1;           // BuildDefaultAspectRatio; 0 or more: the option before options.cfg exists
    bool useNewVideoPlayer = false;        // BuildUseNewVideoPlayer
    bool videoPlaybackPreload = true;      // BuildVideoPlaybackPreload
    bool fontScaling = false;              // BuildFontScaling
    bool preloadSounds = false;            // BuildPreloadSounds
    float globalFontScaling = 1.0f;        // BuildGlobalFontScaling
    bool supportMScene = false;            // BuildSupportMScene
    const char* sceneExt = "scene";        // BuildSceneExt
    bool supportIngameSaves = false;       // BuildSupportIngameSaves: player files keep a ".tmp" backup
    int gameRevision = 0;                  // BuildGameRevision: raised by each update a saved game must follow
    const char* version = "Dev";           // BuildVersion
};

// Build variants derived from the settings and the command line.
struct BuildFlags {
    bool collectorsEdition = true; // every build is one
    bool survey = false;
    bool portals = false;
    bool touch = false;
    bool streaming = false;        // "-streaming" on the command line
    const char* platformTag = "win";
};

// What the game, its scenes and its scripts read of the game configuration:
// the settings read once per process and the configuration files. The
// application owns all four for the whole process and hands this view to
// the code below it, which never reaches into the application itself.
struct GameSetup {
    const GameSettings& settings;
    const BuildFlags& build;
    const MConfiguration& gameConfig;
    const MConfiguration& atlasConfig;
};

// Reads every setting in the order above; texts point at interned symbols.
GameSettings readGameSettings(const MConfiguration& config);
BuildFlags buildFlagsFor(const GameSettings& settings);

// Loads "data/game.cfg" (the configuration's path) with its override.
void loadGameConfiguration(MConfiguration& config);

// "Survey" for a survey build, else BuildVersion (default "Dev"); then
// " Streaming" for the streaming build.
std::string buildText(const MConfiguration& config, const BuildFlags& flags);

// Creates the global script variables that publish the configuration.
void publishBuildVariables(Scope& global, const MConfiguration& config, const GameSettings& settings,
                           const BuildFlags& flags, const char* language);

} // namespace glint
