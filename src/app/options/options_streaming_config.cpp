// "streaming_config.xml": what a streaming service lets the options menu
// offer, what it forces, which pointer shapes it hides, and its splash images.
#include "options.h"

#include "engine/system/numbers.h"
#include "resource/files/text_file.h"
#include "resource/files/xml_document.h"
#include "script/symbols/symbol.h"

#include <tinyxml.h>

namespace glint {

namespace {

// Element texts are integers: an optional "-" and digits; no text gives 0.
int elementInteger(const TiXmlElement* element) {
    // A missing element and an element without text both give 0.
    const char* text = element ? element->GetText() : nullptr;
    return text ? parseInt(text) : 0;
}

// Anything absent from the button element keeps its current value.
void readAvailability(PlatformSettings& platform, const TiXmlElement* button) {
    int enabled = 0;
    // An absent or non-integer attribute leaves optionsMenuButton as it was, true by default.
    if (button->QueryIntAttribute("enabled", &enabled) == TIXML_SUCCESS)
        platform.optionsMenuButton = enabled > 0;
    // With the button off, the child flags are not read at all and keep their earlier values.
    if (!platform.optionsMenuButton)
        return;
    const std::pair<const char*, bool PlatformSettings::*> flags[] = {
        {"FullScreenEnabled", &PlatformSettings::fullScreenEnabled},
        {"AspectRatioEnabled", &PlatformSettings::aspectRatioEnabled},
        {"HardwareCursorEnabled", &PlatformSettings::hardwareCursorEnabled},
        {"MusicVolumeEnabled", &PlatformSettings::musicVolumeEnabled},
        {"AmbientVolumeEnabled", &PlatformSettings::ambientVolumeEnabled},
        {"SoundVolumeEnabled", &PlatformSettings::soundVolumeEnabled},
        {"VoiceVolumeEnabled", &PlatformSettings::voiceVolumeEnabled},
        {"ExternalLinksEnabled", &PlatformSettings::externalLinksEnabled},
    };
    for (const auto& [name, flag] : flags) {
        // A present child sets its flag from its integer: a value of 0 or an empty element turns
        // it off, and 1 or more turns it on.
        if (const TiXmlElement* element = button->FirstChildElement(name))
            platform.*flag = elementInteger(element) > 0;
    }
}

void readForced(PlatformSettings& platform, const TiXmlElement* root) {
    const std::pair<const char*, int32_t PlatformSettings::*> forced[] = {
        {"ForceFullScreen", &PlatformSettings::forceFullScreen},
        {"ForceAspectRatio", &PlatformSettings::forceAspectRatio},
        {"ForceCustomCursor", &PlatformSettings::forceCustomCursor},
    };
    for (const auto& [name, field] : forced) {
        // These elements sit directly under the root; a present one overwrites its field even with
        // -1, which means not forced, and an empty one forces 0.
        if (const TiXmlElement* element = root->FirstChildElement(name))
            platform.*field = elementInteger(element);
    }
}

void readCursors(PlatformSettings& platform, const TiXmlElement* cursors) {
    // Each named Cursor takes the first slot whose name is still null, so slots filled earlier
    // stay and duplicate names take separate slots; once all 32 slots hold names, further cursors
    // are dropped.
    for (const TiXmlElement* cursor = cursors->FirstChildElement("Cursor"); cursor;
         cursor = cursor->NextSiblingElement("Cursor")) {
        const char* name = cursor->Attribute("name");
        // A Cursor without a name attribute takes no slot.
        if (!name)
            continue;
        for (PointerShapeSetting& slot : platform.pointerShapes) {
            if (slot.name)
                continue;
            slot.name = intern(name);
            int visible = 0;
            // A missing or non-integer visible attribute leaves the slot's visibility as it was.
            if (cursor->QueryIntAttribute("visible", &visible) == TIXML_SUCCESS)
                slot.visible = visible > 0;
            break;
        }
    }
}

void readSplashScreens(PlatformSettings& platform, const TiXmlElement* screens) {
    // Every slot is cleared first, so a SplashScreens element replaces the whole list, while its
    // absence keeps the old one.
    for (std::string& slot : platform.splash)
        slot.clear();
    for (const TiXmlElement* screen = screens->FirstChildElement("SplashScreen"); screen;
         screen = screen->NextSiblingElement("SplashScreen")) {
        int order = 0;
        // Orders 1 to 10 map to slots 0 to 9, and other or non-integer orders are ignored; a
        // repeated order overwrites, and a screen without text leaves its slot empty.
        if (screen->QueryIntAttribute("order", &order) == TIXML_SUCCESS && order >= 1 && order <= kSplashSlots)
            platform.splash[order - 1] = screen->GetText() ? screen->GetText() : "";
    }
}

} // namespace

void readStreamingConfig(PlatformSettings& platform, const char* path) {
    MTextFile file;
    TiXmlDocument document;
    // A missing or unparsable file returns before any setting is touched.
    if (!file.loadText(path) || !parseXmlDocument(document, {file.data(), static_cast<size_t>(file.size())}))
        return;
    const TiXmlElement* root = document.FirstChildElement();
    // Any root other than StreamingServiceConfiguration leaves the settings as they were.
    if (!root || root->ValueStr() != "StreamingServiceConfiguration")
        return;
    // The menu button is nested one level below the root, while the forced settings, cursors and
    // splash screens are read from the root itself.
    if (const TiXmlElement* ui = root->FirstChildElement("UserInterfaceConfiguration")) {
        if (const TiXmlElement* button = ui->FirstChildElement("OptionsMenuButton"))
            readAvailability(platform, button);
    }
    readForced(platform, root);
    if (const TiXmlElement* cursors = root->FirstChildElement("Cursors"))
        readCursors(platform, cursors);
    if (const TiXmlElement* screens = root->FirstChildElement("SplashScreens"))
        readSplashScreens(platform, screens);
}

} // namespace glint
