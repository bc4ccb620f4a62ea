/*
 * Draws a tooltip: the text is measured in the style's font and can be kept on screen. The back
 * picture is drawn behind it, and more characters show as ticks grow.
 */
#include "tooltip.h"

#include <algorithm>
#include <cmath>

#include "engine/system/numbers.h"
#include "engine/text/text.h"
#include "engine/text/text_encoding.h"
#include "scene/elements/element.h"
#include "scene/geometry/element_geometry.h"
#include "scene/render/scene_draw.h"

namespace glint {

namespace {

// Stretched from two pixels left of the text to six right of it, and down
// from five above it by the picture's own height.
void drawBack(MElement& back, float x, float y, float width, float opacity) {
    // Without a back picture or its texture, only the text is drawn.
    if (!back.visual || !back.visual->image.texture)
        return;
    const MImageAnim& image = back.visual->image;
    const float w = width + 8, h = back.visual->height;
    Corners corners = rectangleCorners(x - 2, y - 5, w, h, 0, 0, 0);
    drawElementImage(back, image, image.frameRect(static_cast<float>(roundToInteger(back.time))), corners,
                     packColor(1, 1, 1, opacity));
}

} // namespace

void drawTooltip(const TooltipStyle& style, float x, float y, const std::string& text, int32_t ticks, float opacity,
                 bool clamp) {
    KText* font = style.font;
    if (!font || opacity <= 0 || text.empty())
        return;
    const float scale = style.fontScale;
    float width = font->textWidth(text.c_str(), 0, scale, K_TEXT_UTF8);
    float height = static_cast<float>(font->height());
    if (clamp) {
        // Keeps the box six pixels clear of the right and bottom edges; a text wider than the
        // screen sits at the left edge.
        x = std::clamp(x, 0.0f, std::max(0.0f, style.screenW - width - 6));
        y = std::clamp(y, 0.0f, std::max(0.0f, style.screenH - height - 6));
    }
    if (style.back)
        drawBack(*style.back, x, y, width, opacity);
    // Integer division. Example: a 20-character text shows 8 characters at 20 ticks and all of
    // them at 50; a shorter text counts as 10 characters.
    int32_t shownChars = ticks * std::max(textCharCount(text.c_str(), K_TEXT_UTF8), 10) / 50;
    font->setColor(packColor(0.78f, 0.67f, 0.54f, opacity));
    // The right edge lies far past the text, so the box width does not limit the line.
    font->drawTextBox(text.c_str(), shownChars, std::round(x), std::round(x) + width + 4096, std::round(y), K_ALIGN_LEFT,
                      -1, scale, scale);
}

} // namespace glint
