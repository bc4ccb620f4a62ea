/*
 * Reads the player's options from a key=value text file into the option cells that scripts see,
 * writes them back, and lets the platform's forced settings overrule both. loadOptions passes each
 * line through a key table that clamps the value and skips options the platform does not offer,
 * then copies the forced values into the cells. saveOptions rounds or bounds every cell so the
 * text fits a fixed buffer before the file is replaced. The query functions at the end check the
 * same forced fields first, so a forced setting wins wherever an option is consulted.
 */
#include "options.h"

#include "resource/config/game_settings.h"

#include "engine/system/durable_file.h"
#include "engine/system/numbers.h"
#include "resource/files/number.h"
#include "resource/files/text_file.h"
#include "script/symbols/symbol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace glint {

namespace {

// An option as the file stores it: rounded half away from zero, 0 for
// anything but a number.
int roundedOption(const Value& value) {
    // NaN must be caught here: it would pass through the clamp unchanged, and casting it to int is
    // undefined.
    if (!value.isNumber() || std::isnan(value.number))
        return 0;
    // Clamping before the cast keeps large doubles from overflowing the int; e.g. 2.5 gives 3,
    // -2.5 gives -3 and 1e12 gives 2147483647.
    return static_cast<int>(std::clamp(std::round(value.number), -2147483647.0, 2147483647.0));
}

// A volume as the file stores it; scripts may set any number, and a huge one
// must still fit the line.
double numberOption(const Value& value) {
    // The ±1e9 bound keeps each %.3f volume at most 15 characters ("-1000000000.000"); the loader
    // clamps it back to 0..1 anyway.
    return value.isNumber() && !std::isnan(value.number) ? std::clamp(value.number, -1e9, 1e9) : 0;
}

// One row of the file's key table: the text before '=', the cell it sets, and the platform flag
// that must be true for the line to count.
struct OptionKey {
    const char* key;
    Value OptionCells::*cell;
    bool PlatformSettings::*available; // null: always offered
    int maximum; // integer options clamp to 0..maximum; 0 marks a volume
};

// Only these options are stored in the file; forcedFullscreenMode, the screen sizes and the camera
// scales are never read from it.
constexpr OptionKey kOptionKeys[] = {
    {"fullscreen", &OptionCells::fullscreenMode, &PlatformSettings::fullScreenEnabled, 2},
    {"aspectratio", &OptionCells::aspectRatio, &PlatformSettings::aspectRatioEnabled, 2},
    {"hardware_cursor", &OptionCells::hardwareCursor, &PlatformSettings::hardwareCursorEnabled, 1},
    {"show_hotspots", &OptionCells::showHotspots, &PlatformSettings::showHotspotsEnabled, 1},
    {"music", &OptionCells::musicVolume, &PlatformSettings::musicVolumeEnabled, 0},
    {"ambient", &OptionCells::ambientVolume, &PlatformSettings::ambientVolumeEnabled, 0},
    {"sfx", &OptionCells::soundVolume, &PlatformSettings::soundVolumeEnabled, 0},
    {"voice", &OptionCells::voiceVolume, &PlatformSettings::voiceVolumeEnabled, 0},
    {"read_aloud", &OptionCells::readAloud, nullptr, 1},
};

// The key must match exactly, case included and with no trimming, so a line starting " fullscreen"
// is ignored.
void applyOptionLine(OptionCells& cells, const PlatformSettings& platform, const std::string& key,
                     const char* value) {
    for (const OptionKey& option : kOptionKeys) {
        // An option the platform does not offer is skipped, and its cell keeps its current value.
        if (key != option.key || (option.available && !(platform.*option.available)))
            continue;
        // Integers clamp into 0..maximum and volumes into 0..1: "fullscreen=5" gives 2,
        // "aspectratio=-1" gives 0, "music=1.4" gives 1.
        double parsed = option.maximum ? std::clamp(parseInt(value), 0, option.maximum)
                                       : std::clamp(parseNumber(value), 0.0f, 1.0f);
        // Keys are unique in the table, so at most one row writes; a key repeated in the file lets
        // the later line win.
        cells.*option.cell = Value::fromNumber(parsed);
    }
}

std::string optionsPath(const std::string& folder) { return folder + "/options.cfg"; }

} // namespace

// Every other cell takes its default from the member initializers.
OptionCells::OptionCells() : buildType(Value::fromSymbol(intern("DEV"))) {}

void OptionCells::bind(Scope& global) {
    struct Binding {
        Symbol* name;
        Value* cell;
    };
    const Binding bindings[] = {
        {sym::Option_fullscreen_mode(), &fullscreenMode},
        {sym::Forced_fullscreen_mode(), &forcedFullscreenMode},
        {sym::Option_aspect_ratio(), &aspectRatio},
        {sym::Option_hardware_cursor(), &hardwareCursor},
        {sym::Option_show_hotspots(), &showHotspots},
        {sym::Option_music_volume(), &musicVolume},
        {sym::Option_ambient_volume(), &ambientVolume},
        {sym::Option_sound_volume(), &soundVolume},
        {sym::Option_voice_volume(), &voiceVolume},
        {sym::Option_read_aloud(), &readAloud},
        {sym::Screen_width(), &screenWidth},
        {sym::Screen_height(), &screenHeight},
        {sym::Actual_screen_width(), &actualScreenWidth},
        {sym::Actual_screen_height(), &actualScreenHeight},
        {sym::Desktop_width(), &desktopWidth},
        {sym::Desktop_height(), &desktopHeight},
        {sym::Global_camera_scale_x(), &cameraScaleX},
        {sym::Global_camera_scale_y(), &cameraScaleY},
        {sym::Build_type(), &buildType},
    };
    // Each global is declared over its member's address rather than over a copy of its value.
    for (const Binding& binding : bindings)
        declareVariable(global, KindPlain, binding.name, binding.cell);
}

void PlatformSettings::publish(Scope& global) const {
    const std::pair<Symbol*, bool> flags[] = {
        {sym::Options_Menu_Button_Enabled(), optionsMenuButton},
        {sym::Option_Full_Screen_Enabled(), fullScreenEnabled},
        {sym::Option_Aspect_Ratio_Enabled(), aspectRatioEnabled},
        {sym::Option_Hardware_Cursor_Enabled(), hardwareCursorEnabled},
        {sym::Option_Music_Volume_Enabled(), musicVolumeEnabled},
        {sym::Option_Ambient_Volume_Enabled(), ambientVolumeEnabled},
        {sym::Option_Sound_Volume_Enabled(), soundVolumeEnabled},
        {sym::Option_Voice_Volume_Enabled(), voiceVolumeEnabled},
        {sym::Option_External_Links_Enabled(), externalLinksEnabled},
    };
    // Every call rewrites all nine flags from the current booleans, so publishing after
    // readStreamingConfig shows what the config set.
    for (const auto& [name, on] : flags)
        *findVariable(global, KindPlain, name, nullptr, true) = Value::fromNumber(on ? 1 : 0);
}

// The order matters: file values first, then the touch and game overrides settle the forced
// values, and only then do these overwrite the cells, so a forced setting beats the file. The
// platform settings are changed too, and later queries read them.
void loadOptions(OptionCells& cells, PlatformSettings& platform, const std::string& folder,
                 const GameSettings& settings, bool touch) {
    MTextFile file;
    // The default aspect ratio applies only when the file cannot be loaded; a file without an
    // aspectratio line keeps the cell's 0.
    if (file.loadText(optionsPath(folder).c_str())) {
        const char* text = file.data();
        while (*text) {
            // strcspn finds the line's end and strspn then skips the whole run of CR and LF, so
            // CRLF, lone LF and blank lines all work; e.g. "a=1\r\n\r\nb=2" yields "a=1" and
            // "b=2".
            const char* end = text + std::strcspn(text, "\r\n");
            std::string line(text, end);
            text = end + std::strspn(end, "\r\n");
            // Only the first '=' splits the line, so the value may itself contain '='; a line
            // without one is ignored.
            size_t equals = line.find('=');
            if (equals != std::string::npos)
                applyOptionLine(cells, platform, line.substr(0, equals), line.c_str() + equals + 1);
        }
    } else if (settings.defaultAspectRatio >= 0) {
        // A player who never chose sees the game as its author meant it.
        cells.aspectRatio = Value::fromNumber(std::min(settings.defaultAspectRatio, 2));
    }
    // Touch builds force windowed mode, aspect mode 0 and the system cursor (forceCustomCursor 0
    // makes hardwareCursor 1 below), whatever the streaming config said.
    if (touch)
        platform.forceFullScreen = platform.forceAspectRatio = platform.forceCustomCursor = 0;
    // This runs after the touch reset, so the game's own forced aspect ratio beats both the touch
    // reset and the streaming config.
    if (settings.forceAspectRatio >= 0)
        platform.forceAspectRatio = settings.forceAspectRatio;
    if (platform.forceFullScreen >= 0)
        cells.fullscreenMode = Value::fromNumber(platform.forceFullScreen);
    if (platform.forceAspectRatio >= 0)
        cells.aspectRatio = Value::fromNumber(platform.forceAspectRatio);
    // The forced setting names the drawn pointer and the cell the system cursor, so a forced 1
    // stores 0.
    if (platform.forceCustomCursor >= 0)
        cells.hardwareCursor = Value::fromNumber(1 - platform.forceCustomCursor);
}

// Replaced whole as every player file is: a crash while writing leaves the
// options the player had, never a cut file.
void saveOptions(const OptionCells& cells, const std::string& folder) {
    // The format's worst case is 211 bytes, so 512 leaves room.
    char text[512];
    // Read-aloud is written through readAloudWanted as 0 or 1, so a stored 0.7 saves as 1; volumes
    // keep three decimals, so 0.7 becomes "0.700".
    int length = std::snprintf(text, sizeof text,
                               "fullscreen=%d\r\naspectratio=%d\r\nhardware_cursor=%d\r\n"
                               "music=%.3f\r\nambient=%.3f\r\nsfx=%.3f\r\nvoice=%.3f\r\nread_aloud=%d\r\n"
                               "show_hotspots=%d\r\n",
                               roundedOption(cells.fullscreenMode), roundedOption(cells.aspectRatio),
                               roundedOption(cells.hardwareCursor), numberOption(cells.musicVolume),
                               numberOption(cells.ambientVolume), numberOption(cells.soundVolume),
                               numberOption(cells.voiceVolume), readAloudWanted(cells) ? 1 : 0,
                               roundedOption(cells.showHotspots));
    // A negative length (encoding error) or one that reaches the buffer size (truncated text)
    // writes nothing, and the old file stays as it was.
    if (length > 0 && static_cast<size_t>(length) < sizeof text)
        replaceFileDurably(optionsPath(folder), text, static_cast<size_t>(length));
}

bool readAloudWanted(const OptionCells& cells) {
    // A non-number counts as off; any number above 0.5 is on, e.g. 0.7 is on and 0.5 is off.
    return cells.readAloud.isNumber() && cells.readAloud.number > 0.5;
}

bool fullscreenWanted(const OptionCells& cells, const PlatformSettings& platform) {
    // A forced value of 0 or more decides alone: 0 means windowed and anything above it means full
    // screen.
    if (platform.forceFullScreen >= 0)
        return platform.forceFullScreen > 0;
    // The test is above 0.5, not nonzero, so mode 2 and a value such as 0.6 both mean full screen.
    return cells.fullscreenMode.isNumber() && cells.fullscreenMode.number > 0.5;
}

int aspectModeInForce(const OptionCells& cells, const PlatformSettings& platform) {
    // The forced mode is returned unclamped, while the option is rounded, so 1.6 gives 2.
    return platform.forceAspectRatio >= 0 ? platform.forceAspectRatio : roundedOption(cells.aspectRatio);
}

bool systemCursorUsed(const OptionCells& cells, const PlatformSettings& platform) {
    // A forced 0 means the system cursor, and 1 or more means the drawn one.
    if (platform.forceCustomCursor >= 0)
        return platform.forceCustomCursor == 0;
    return cells.hardwareCursor.isNumber() && cells.hardwareCursor.number > 0.5;
}

} // namespace glint
