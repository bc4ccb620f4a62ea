// glint-tool atlas pack OUT_BASE IMAGES...: packs images into numbered page
// images and the ".atlas" description that maps each image's path to its
// rectangle, so that the engine loads a scene's many small images as a few
// large textures while scenes keep naming the images themselves.
#include "atlas_pack.h"
#include "command.h"

#include "engine/images/image_buffer.h"
#include "engine/images/image_handler.h"
#include "resource/images/atlas.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace glint::tool {

namespace {

namespace fs = std::filesystem;

// Printed by usage() and by the unknown-option error, and registered with the command at the end
// of the file.
constexpr const char* kUsage =
    "glint-tool atlas pack OUT_BASE IMAGES... [--max-size N] [--padding N] [--root DIR]";
constexpr int kLargestPage = 2048; // the engine decodes no larger image
// Lower bound for --max-size; together with kLargestPage and the power-of-two check it allows only
// 16, 32, 64 … 2048.
constexpr int kSmallestPage = 16;
constexpr int kMaxPadding = 64;

// Filled by parseOptions; a field keeps its default when its option is absent, and a repeated
// option keeps its last value.
struct PackOptions {
    std::string outBase;
    std::vector<std::string> images;
    std::string root; // image names are paths relative to it
    int maxSize = kLargestPage;
    int padding = 2; // transparent gap, so that linear filtering never reaches a neighbour
};

// One input image. Its index in the loaded list is also its index in the sizes handed to the
// packer and in the returned places, and writePage and describe both rely on that match.
struct SourceImage {
    std::string path;
    std::string name; // as the description lists it
    int width = 0;
    int height = 0;
    // Holds width * height entries, copied out of the shared decode buffer.
    std::vector<uint32_t> pixels; // 0xAARRGGBB, rows top to bottom
};

// Returns the status it is given so that callers can write "return fail(...)"; the tool uses 2 for
// bad arguments and 1 for failures while packing.
int fail(int status, const std::string& message) {
    std::fprintf(stderr, "glint-tool atlas: %s\n", message.c_str());
    return status;
}

int usage() { return fail(2, std::string("usage: ") + kUsage); }

// Accepts only a whole decimal string within [low, high]: "12px" fails because end is not at the
// terminator, "" fails because end == text, and out-of-range values fail on errno or the bounds;
// *value is untouched on failure.
bool parseNumberArgument(const char* text, int low, int high, int* value) {
    errno = 0;
    char* end = nullptr;
    long number = std::strtol(text, &end, 10);
    if (errno || end == text || *end || number < low || number > high)
        return false;
    *value = static_cast<int>(number);
    return true;
}

// value & (value - 1) clears the lowest set bit, so it is zero only for a single set bit: 64 & 63
// = 0, but 48 & 47 = 32.
bool isPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

// 0 when the arguments are sound, else the exit status (message printed).
int parseOptions(int argc, char** argv, PackOptions* options) {
    // argv[1] must be the subcommand "pack"; arguments from argv[2] on are options or positionals.
    if (argc < 2 || std::strcmp(argv[1], "pack") != 0)
        return usage();
    std::vector<std::string> positional;
    for (int i = 2; i < argc; ++i) {
        const char* argument = argv[i];
        // Only arguments starting with "--" are options; "-" or "-x" count as positionals. Reading
        // argument[1] is in bounds because argument[0] is '-' there, not the terminator.
        bool isOption = argument[0] == '-' && argument[1] == '-';
        if (!isOption) {
            positional.push_back(argument);
            continue;
        }
        // Every option takes the following argument as its value, so options may sit anywhere
        // among the positionals.
        if (i + 1 >= argc)
            return fail(2, std::string(argument) + " needs a value");
        const char* value = argv[++i];
        if (!std::strcmp(argument, "--max-size")) {
            // The power-of-two check reads maxSize only after a successful parse; "100" is in
            // range but rejected there.
            if (!parseNumberArgument(value, kSmallestPage, kLargestPage, &options->maxSize) ||
                !isPowerOfTwo(options->maxSize))
                return fail(2, "--max-size must be a power of two from " + std::to_string(kSmallestPage) +
                                   " to " + std::to_string(kLargestPage) + ", not '" + value + "'");
        } else if (!std::strcmp(argument, "--padding")) {
            if (!parseNumberArgument(value, 0, kMaxPadding, &options->padding))
                return fail(2, "--padding must be a whole number from 0 to " + std::to_string(kMaxPadding) +
                                   ", not '" + value + "'");
        } else if (!std::strcmp(argument, "--root")) {
            // Any string is accepted; an empty root falls back to the default below.
            options->root = value;
        } else {
            return fail(2, std::string("unknown option '") + argument + "'\nusage: " + kUsage);
        }
    }
    if (positional.empty())
        return usage();
    // The first positional is OUT_BASE, and the rest are the images in the order given, which is
    // also the order of the description within each page.
    options->outBase = positional[0];
    options->images.assign(positional.begin() + 1, positional.end());
    if (options->images.empty())
        return fail(2, "no images to pack");
    // Default root is OUT_BASE's folder: "scenes/town/town" gives "scenes/town", and a bare "town"
    // gives "", which descriptionName reads as ".".
    if (options->root.empty())
        options->root = fs::path(options->outBase).parent_path().string();
    return 0;
}

// The image's path relative to the root, as the engine will look it up
// inside the scene folder; empty (and the reason in error) when the
// description cannot name it.
std::string descriptionName(const std::string& image, const std::string& root, std::string* error) {
    std::error_code ec;
    // Both paths are resolved through existing links and ".." before comparing, so two spellings
    // of the same file give the same name.
    fs::path base = fs::weakly_canonical(root.empty() ? fs::path(".") : fs::path(root), ec);
    fs::path full = fs::weakly_canonical(image, ec);
    // E.g. root "scenes/town" and image "scenes/town/img/tree.png" give "img/tree.png"; an image
    // outside the root gives a name starting with "..", and the root itself gives ".", both
    // rejected below.
    std::string name = full.lexically_relative(base).generic_string();
    if (name.empty() || name == "." || name.rfind("..", 0) == 0) {
        *error = "'" + image + "' does not lie inside '" + (root.empty() ? "." : root) + "' (see --root)";
        return {};
    }
    // The description's tokens are blank-separated and may be quoted; a
    // leading "data/" would make the engine skip the scene folder.
    auto unfit = [](unsigned char c) { return c <= ' ' || c == '"' || c == '\'' || c == 0x7F; };
    if (std::any_of(name.begin(), name.end(), unfit) || name.rfind("data/", 0) == 0) {
        *error = "the engine cannot name '" + name + "' in an atlas (blanks, quotes or a leading data/)";
        return {};
    }
    return name;
}

bool readImage(SourceImage* image, std::string* error) {
    // The extension is checked before any I/O, so an unsupported file is never opened.
    int format = imageFormatForPath(image->path.c_str());
    if (format < 0) {
        *error = "'" + image->path + "' has no image extension the engine reads";
        return false;
    }
    std::error_code ec;
    if (!fs::is_regular_file(image->path, ec)) {
        *error = "cannot read '" + image->path + "': no such file";
        return false;
    }
    std::ifstream in(image->path, std::ios::binary);
    if (!in) {
        *error = "cannot read '" + image->path + "': " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    KImageInfo info;
    // An empty file fails before decode is called; only an uncompressed decode result is accepted.
    if (bytes.empty() || !imageHandlerForFormat(format)->decode(bytes.data(), bytes.size(), &info, true) ||
        !info.isUncompressed) {
        *error = "cannot decode '" + image->path + "'";
        return false;
    }
    image->width = static_cast<int>(info.width);
    image->height = static_cast<int>(info.height);
    // The decoder's pixels are read from the shared imagePixelBuffer, so they are copied out here
    // before the next image is decoded over them; the count is computed in size_t.
    image->pixels.assign(imagePixelBuffer, imagePixelBuffer + size_t{info.width} * info.height);
    // Forces every pixel opaque; e.g. 0x00336699 becomes 0xFF336699.
    if (!info.hasAlpha) // the fourth bytes mean nothing then
        for (uint32_t& pixel : image->pixels) pixel |= 0xFF000000u;
    return true;
}

// Stops at the first bad image with error set; images keeps the input order. Names are compared
// after resolution, so "img/../tree.png" and "tree.png" count as given twice.
bool loadImages(const PackOptions& options, std::vector<SourceImage>* images, std::string* error) {
    for (const std::string& path : options.images) {
        SourceImage image;
        image.path = path;
        if (!readImage(&image, error))
            return false;
        image.name = descriptionName(path, options.root, error);
        if (image.name.empty())
            return false;
        for (const SourceImage& earlier : *images) {
            if (earlier.name == image.name) {
                *error = "'" + image.name + "' is given twice";
                return false;
            }
        }
        // Each side must fit a page on its own; how padding is placed around it is left to
        // packRectangles.
        if (image.width > options.maxSize || image.height > options.maxSize) {
            *error = "'" + path + "' is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                     ", larger than a page of " + std::to_string(options.maxSize) + "x" +
                     std::to_string(options.maxSize);
            return false;
        }
        images->push_back(std::move(image));
    }
    return true;
}

// Builds the size list index for index with images and lets packRectangles fill pages with each
// page's size and return one place per size.
std::vector<PackPlace> place(const std::vector<SourceImage>& images, const PackOptions& options,
                             std::vector<PackSize>* pages) {
    std::vector<PackSize> sizes;
    for (const SourceImage& image : images) sizes.push_back({image.width, image.height});
    return packRectangles(sizes, options.maxSize, options.padding, pages);
}

// Truncates any existing file. The flushed stream's state reports a failed open or write as false.
bool writeBytes(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out.flush());
}

bool writePage(const std::string& path, const PackSize& page, int number, const std::vector<SourceImage>& images,
               const std::vector<PackPlace>& places, std::string* error) {
    // Pages are composed in the same shared imagePixelBuffer; zero is fully transparent, so
    // padding and unused space stay transparent.
    std::fill_n(imagePixelBuffer, static_cast<size_t>(page.width) * page.height, 0u);
    // Each image row goes to offset (place.y + y) * page.width + place.x; on a 256-wide page,
    // place (10, 20) puts row 0 at 20 * 256 + 10 = 5130.
    for (size_t i = 0; i < images.size(); ++i) {
        if (places[i].page != number)
            continue;
        const SourceImage& image = images[i];
        for (int y = 0; y < image.height; ++y)
            std::copy_n(&image.pixels[static_cast<size_t>(y) * image.width], image.width,
                        &imagePixelBuffer[static_cast<size_t>(places[i].y + y) * page.width + places[i].x]);
    }
    KImageInfo info{static_cast<uint32_t>(page.width), static_cast<uint32_t>(page.height), 1, 1};
    uint8_t* png = nullptr;
    size_t size = 0;
    // On success encode hands back a buffer in png, which the unique_ptr below takes over and
    // frees with delete[] on every later return.
    if (!imageHandlerForFormat(K_IMAGE_PNG)->encode(&png, &size, &info, 0)) {
        *error = "cannot encode page " + std::to_string(number) + " as PNG";
        return false;
    }
    std::unique_ptr<uint8_t[]> owned(png);
    if (!writeBytes(path, png, size)) {
        *error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

// One line per image, "page name x y width height", page by page.
std::string describe(const std::vector<SourceImage>& images, const std::vector<PackPlace>& places) {
    // The order starts as input order, and stable_sort keeps that order among images on the same
    // page.
    std::vector<size_t> order(images.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return places[a].page < places[b].page; });
    std::string text;
    // Four ints need at most 11 characters each, plus four blanks, a newline and the terminator,
    // well within 96.
    char numbers[96];
    for (size_t i : order) {
        std::snprintf(numbers, sizeof numbers, " %d %d %d %d\n", places[i].x, places[i].y, images[i].width,
                      images[i].height);
        // E.g. "0 img/tree.png 10 20 32 48" for a 32x48 image at (10, 20) on page 0.
        text += std::to_string(places[i].page) + " " + images[i].name + numbers;
    }
    return text;
}

void printSummary(const std::string& description, const std::vector<SourceImage>& images,
                  const std::vector<PackSize>& pages) {
    // The fill is image area over page area, with padding counted as unused: three 32x32 images on
    // one 64x64 page give 3072 / 4096 = 75%.
    double used = 0, total = 0;
    for (const SourceImage& image : images) used += double(image.width) * image.height;
    std::string sizes;
    for (const PackSize& page : pages) {
        total += double(page.width) * page.height;
        sizes += (sizes.empty() ? "" : ", ") + std::to_string(page.width) + "x" + std::to_string(page.height);
    }
    std::printf("atlas: wrote '%s': %zu image%s on %zu page%s (%s), %.0f%% filled\n", description.c_str(),
                images.size(), images.size() == 1 ? "" : "s", pages.size(), pages.size() == 1 ? "" : "s",
                sizes.c_str(), 100.0 * used / total);
}

// All pages are written before the description, so a description is written only after every page
// it names has been written.
int pack(const PackOptions& options) {
    std::string error;
    std::vector<SourceImage> images;
    if (!loadImages(options, &images, &error))
        return fail(1, error);
    std::vector<PackSize> pages;
    std::vector<PackPlace> places = place(images, options, &pages);
    const std::string description = options.outBase + ".atlas";
    for (size_t number = 0; number < pages.size(); ++number) {
        // The page file name comes from atlasPagePath, given the description path, the page number
        // and "png".
        std::string path = atlasPagePath(description.c_str(), static_cast<int>(number), "png");
        if (!writePage(path, pages[number], static_cast<int>(number), images, places, &error))
            return fail(1, error);
    }
    std::string text = describe(images, places);
    if (!writeBytes(description, text.data(), text.size()))
        return fail(1, "cannot write '" + description + "'");
    printSummary(description, images, pages);
    return 0;
}

// 0 from parseOptions means the arguments are sound; any other value is already the exit status,
// with the message printed.
int runAtlas(int argc, char** argv) {
    PackOptions options;
    if (int status = parseOptions(argc, argv, &options))
        return status;
    return pack(options);
}

} // namespace

// Registers runAtlas under "atlas" with its usage text.
GLINT_TOOL_COMMAND("atlas", kUsage, runAtlas);

} // namespace glint::tool
