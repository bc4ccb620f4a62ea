/*
 * Registers each image an atlas description lists as a rectangle of a numbered page texture,
 * through the resource manager. loadAtlas reads the file and hands its buffer to addAtlasText,
 * which feeds one line at a time to an AtlasReader. The reader keeps the current page between
 * lines, so a run of lines on the same page looks that page up once. A line whose texture is
 * already an ancestor of its page is traced and skipped. atlasPagePath builds the page names the
 * reader asks for, and atlasPageExtension picks their extension from configuration.
 */
#include "atlas.h"

#include "engine/resources/resource.h"
#include "engine/system/log.h"
#include "resource/config/configuration.h"
#include "resource/files/line_reader.h"
#include "resource/files/number.h"
#include "resource/resource_manager.h"
#include "resource/files/text_file.h"

#include <cstdio>
#include <cstring>

namespace glint {

namespace {

constexpr size_t kMaxExtensionLength = 15;

// Optional "-" and decimal digits; anything else ends the number.
int pageNumber(const char* token) {
    // A missing number gives 0, and reading stops at the first non-digit, so "07x" gives 7.
    bool negative = *token == '-';
    if (negative)
        ++token;
    unsigned value = 0; // unsigned: an over-long number wraps instead of overflowing
    for (; *token >= '0' && *token <= '9'; ++token) value = value * 10u + static_cast<unsigned>(*token - '0');
    // Negating in unsigned and converting back turns "-3" into -3.
    return static_cast<int>(negative ? 0u - value : value);
}

std::string imagePath(const char* sceneFolder, const char* token) {
    // With sceneFolder "data/s/hall", "data/x.png" stays as it is and "a.png" becomes
    // "data/s/hall/a.png".
    if (std::strncmp(token, "data/", 5) == 0)
        return token;
    return std::string(sceneFolder) + "/" + token;
}

// Whether making page the parent of texture would close a loop of parents,
// which would leave acquiring either of them walking forever.
bool wouldLoop(const MTexture* texture, const MTexture* page) {
    // This also catches texture == page. Because every assignment passes this check, parent chains
    // never contain a loop, so this walk ends.
    for (const MTexture* t = page; t; t = t->atlasParent)
        if (t == texture)
            return true;
    return false;
}

struct AtlasReader {
    MResourceManager& resources;
    const char* file;
    const char* sceneFolder;
    const char* extension;
    bool dynamic;
    MTexture* page = nullptr;
    int pageNumber = 0;
    // This starts true so the first line looks up its page even when its number equals the initial
    // 0.
    bool first = true;

    void readLine(char* line) {
        MTokenReader tokens(line);
        if (!tokens.next())
            return;
        int number = glint::pageNumber(tokens.token);
        if (first || number != pageNumber) {
            // The page can be null. Lines that follow with the same number are then skipped at the
            // next check, without another lookup.
            page = resources.texture(atlasPagePath(file, number, extension).c_str(), false, false);
            pageNumber = number;
            first = false;
        }
        if (!page || !tokens.next())
            return;
        MTexture* texture = resources.texture(imagePath(sceneFolder, tokens.token).c_str(), false, false);
        if (!texture)
            return;
        if (wouldLoop(texture, page)) {
            debugTrace("WARNING: %s lists its own page as %s", file, texture->path);
            return;
        }
        texture->atlasParent = page;
        texture->dynamic = dynamic ? 1 : 0;
        // Missing numbers default to 0.
        texture->atlasX = tokens.nextFloat(0);
        texture->atlasY = tokens.nextFloat(0);
        texture->atlasWidth = tokens.nextFloat(0);
        texture->atlasHeight = tokens.nextFloat(0);
    }
};

} // namespace

std::string atlasPagePath(const char* atlasFile, int page, const char* extension) {
    std::string path(atlasFile);
    // For "data/s/hall/_hall.atlas" with page 1 and "png", the result is
    // "data/s/hall/_hall_01.png".
    size_t dot = path.rfind('.');
    if (dot != std::string::npos)
        path.erase(dot);
    char suffix[64];
    // "%.2d" prints at least two digits: 7 gives "07", 123 gives "123", and -3 gives "-03".
    std::snprintf(suffix, sizeof suffix, "_%.2d.", page);
    return path + suffix + extension;
}

std::string atlasPageExtension(const MConfiguration& atlasConfig, const char* sceneFolder, bool dynamic,
                               const char* fallback) {
    Symbol* entry = atlasConfig.getString(intern(sceneFolder), nullptr);
    const char* marker = dynamic ? "dynamic_format:" : "nformat:";
    // The marker may sit anywhere in the entry. With "nformat:png,dynamic_format:jpg", a
    // non-dynamic lookup gives "png".
    const char* found = entry ? std::strstr(entry->text, marker) : nullptr;
    if (!found)
        return fallback;
    found += std::strlen(marker);
    size_t length = std::strcspn(found, ",");
    return std::string(found, length < kMaxExtensionLength ? length : kMaxExtensionLength);
}

bool loadAtlas(MResourceManager& resources, const char* atlasFile, const char* sceneFolder,
               const char* pageExtension, bool dynamic) {
    MTextFile text;
    // Only a missing or unreadable file returns false. Bad lines are skipped quietly.
    if (!text.loadText(resolveDataPath(atlasFile)))
        return false;
    addAtlasText(resources, text.data(), atlasFile, sceneFolder, pageExtension, dynamic);
    return true;
}

void addAtlasText(MResourceManager& resources, char* text, const char* atlasFile, const char* sceneFolder,
                  const char* pageExtension, bool dynamic) {
    AtlasReader reader{resources, atlasFile, sceneFolder, pageExtension, dynamic};
    // The line reader cuts lines inside the caller's buffer, which is why text is not const.
    MLineReader lines(text);
    while (lines.next()) reader.readLine(lines.line);
}

} // namespace glint
