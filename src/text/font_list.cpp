/*
 * Keeps the loaded fonts by number and loads them from numbered files in the fonts folder.
 * loadFonts probes the numbers upward from 0 and needs both a font's first texture page and its
 * descriptor. A missing font 0 is skipped, and the first gap after it ends the loop. Each loaded
 * font has its page spacing zeroed and its line spacing read from fonts.cfg.
 */
#include "font_list.h"

#include "engine/resources/resource.h"
#include "engine/system/log.h"
#include "resource/config/cfg_value.h"
#include "resource/files/number.h"

#include <cstdio>
#include <string>

namespace glint {

namespace {

std::string resolved(const std::string& path) { return resolveDataPath(path.c_str()); }

bool fileExists(const std::string& path) {
    KResourceEntryInfo info;
    return resourceGetInfo(path.c_str(), &info) && info.modificationTime != 0;
}

float lineSpacingOf(int number) {
    char key[48];
    // Font 3 reads the key "font_03_line_spacing"; a missing or empty value gives 0.
    std::snprintf(key, sizeof key, "font_%.2d_line_spacing", number);
    char value[kCfgValueSize];
    readCfgValue(resolved(std::string(kFontsFolder) + "/fonts.cfg").c_str(), key, value);
    return value[0] ? parseNumber(value) : 0;
}

} // namespace

KText* MFontList::font(int number) const {
    return number >= 0 && number < count() ? fonts_[static_cast<size_t>(number)].get() : nullptr;
}

KText* MFontList::drawingFont(int number) const {
    if (number < 0)
        return nullptr;
    // Falls back to font 1 past the end, and also for an empty slot 0 when more fonts exist.
    // font() then returns null if 1 is out of range too.
    if (number >= count() || (number == 0 && count() > 1 && !font(0)))
        number = 1;
    return font(number);
}

void MFontList::set(int number, std::unique_ptr<KText> font) {
    if (number < 0)
        return;
    // Slots added between the old end and number stay empty.
    if (number >= count())
        fonts_.resize(static_cast<size_t>(number) + 1);
    fonts_[static_cast<size_t>(number)] = std::move(font);
}

int loadFonts(MFontList& list, const char* textureExtension) {
    int found = 0;
    for (int number = 0;; ++number) {
        const std::string folder = kFontsFolder;
        const std::string page0 =
            resolved(folder + "/_font_" + std::to_string(number) + "_0." + (textureExtension ? textureExtension : ""));
        const std::string descriptor = resolved(folder + "/font_" + std::to_string(number) + ".font");
        if (!fileExists(page0) || !fileExists(descriptor)) {
            if (number == 0)
                continue;
            return found;
        }
        auto font = std::make_unique<KText>();
        // A partial load is only traced; the font is still stored and counted.
        if (!font->loadFont(descriptor.c_str(), page0.c_str()))
            debugTrace("WARNING: font %d did not load completely", number);
        for (float& spacing : font->pageSpacing)
            spacing = 0;
        font->lineSpacing = lineSpacingOf(number);
        list.set(number, std::move(font));
        ++found;
    }
}

} // namespace glint
