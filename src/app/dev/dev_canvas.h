// What the author's tools draw with, over the game in draw pass 3: flat
// rectangles, lines and the tools' own lettering, in game coordinates.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace glint {

class KTexture;

// Packed R, G, B, A from the lowest byte, as the quad batch takes colours.
constexpr uint32_t devColour(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return r | g << 8 | b << 16 | a << 24;
}

class DevCanvas {
public:
    DevCanvas();
    ~DevCanvas();
    DevCanvas(const DevCanvas&) = delete;
    DevCanvas& operator=(const DevCanvas&) = delete;

    // The glyphs and a white cell on one texture, made on first use; false
    // while there is no batch to draw with (no window).
    bool ready();
    void fill(float x, float y, float width, float height, uint32_t colour);
    // A line width pixels wide from (x1, y1) to (x2, y2).
    void line(float x1, float y1, float x2, float y2, float width, uint32_t colour);
    // The text at (x, y), its top left, each font pixel scale pixels wide.
    void text(float x, float y, const std::string& text, uint32_t colour, int scale);
    // A line of text on a dark band as wide as the text.
    void label(float x, float y, const std::string& text, uint32_t colour, int scale);
    static float textWidth(const std::string& text, int scale);
    static float lineHeight(int scale);
    // How many characters fit in width pixels (one at least).
    static size_t columns(float width, int scale);
    // The text in lines that fit in width pixels, broken at a space in the
    // second half of a line, else inside a word (a long path).
    static std::vector<std::string> wrap(const std::string& text, float width, int scale);

private:
    std::unique_ptr<KTexture> texture_;
};

} // namespace glint
