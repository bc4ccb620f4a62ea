/*
 * Maps a path's extension to a format number, and a format number to one shared handler object.
 * handlers is indexed by the K_IMAGE_* values, so its order must follow them.
 */
#include "image_bmp.h"
#include "image_dds.h"
#include "image_ddz.h"
#include "image_gif.h"
#include "image_handler.h"
#include "image_jpg.h"
#include "image_png.h"
#include "image_tga.h"

#include <cstring>

namespace glint {

namespace {

KImageHandlerBmp bmpHandler;
KImageHandlerJpg jpgHandler;
KImageHandlerTga tgaHandler;
KImageHandlerPng pngHandler;
KImageHandlerGif gifHandler;
KImageHandlerDDS ddsHandler;
KImageHandlerDDZ ddzHandler;

KImageHandler* const handlers[kImageFormatCount] = {
    &bmpHandler, &jpgHandler, &tgaHandler, &pngHandler, &gifHandler, &ddsHandler, &ddzHandler,
};

// Extensions in the order they are tried, with their format numbers.
struct Extension {
    const char* text;
    int format;
};
constexpr Extension extensions[] = {
    {".bmp", K_IMAGE_BMP}, {".tga", K_IMAGE_TGA}, {".png", K_IMAGE_PNG}, {".jpg", K_IMAGE_JPG},
    {".gif", K_IMAGE_GIF}, {".dds", K_IMAGE_DDS}, {".ddz", K_IMAGE_DDZ},
};

bool equalsIgnoringAsciiCase(const char* a, const char* b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *a && *b; ++a, ++b) {
        if (lower(*a) != lower(*b))
            return false;
    }
    // This is true only when both strings end together, so ".pn" does not match ".png".
    return *a == *b;
}

} // namespace

// The text from the last dot is compared whole: "Photo.PNG" gives PNG, while "a.png.bak", a path
// without a dot, or a null path give -1.
int imageFormatForPath(const char* path) {
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot)
        return -1;
    for (const Extension& extension : extensions) {
        if (equalsIgnoringAsciiCase(dot, extension.text))
            return extension.format;
    }
    return -1;
}

KImageHandler* imageHandlerForFormat(int format) {
    // Format numbers outside the table give null.
    return format >= 0 && format < kImageFormatCount ? handlers[format] : nullptr;
}

} // namespace glint
