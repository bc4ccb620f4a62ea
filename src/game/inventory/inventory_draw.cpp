// Drawing the inventory: every panel with its items (reflection, under
// picture, picture, the close-up indication), the hover particles, the
// tooltips of items just picked up and the counters; and the item in the
// hand at the pointer.
#include "inventory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/system/numbers.h"
#include "engine/text/text.h"
#include "resource/config/configuration.h"
#include "resource/images/texture.h"
#include "scene/elements/element.h"
#include "scene/geometry/element_geometry.h"
#include "scene/render/scene_draw.h"
#include "script/symbols/symbol.h"
#include "text/font_list.h"

namespace glint {

namespace {

// At 0.04 per tick, 25 ticks take a picked-up tooltip from 0 to full opacity (25 × 0.04 = 1),
// matching the 25-tick fades in drawPickedTooltip.
constexpr float kTooltipFadeStep = 0.04f;

// Null unless the item's own variable holds an element value with a non-null pointer whose object
// is an MElement; the dynamic_cast also gives null for any other script element.
MElement* elementVariable(const InventoryItem& item, Symbol* key) {
    const Value* value = item.variable(key);
    return value && value->is(ValueType::Element) && value->pointer
               ? dynamic_cast<MElement*>(value->as<ScriptElement>())
               : nullptr;
}

// A picture of an element at its own size times scale, centred on (x, y).
void drawCentred(const MElement& element, float x, float y, float scale, float alpha) {
    // With no visual or no texture, nothing is drawn and no error is raised.
    if (!element.visual || !element.visual->image.texture)
        return;
    const MImageAnim& image = element.visual->image;
    // The two 0.5 pivots put (x, y) at the middle: a 40-pixel-wide picture at scale 1.5 spans x −
    // 30 to x + 30.
    Corners corners = rectangleCorners(x, y, element.visual->width * scale, element.visual->height * scale, 0, 0.5f,
                                       0.5f);
    // The animation frame follows the element's own clock, rounded to a whole tick.
    drawElementImage(element, image, image.frameRect(static_cast<float>(roundToInteger(element.time))), corners,
                     packColor(1, 1, 1, alpha));
}

// The settings of a panel drawing, read at each draw.
struct PanelLook {
    // upscale is the growth at full highlight and plusUpscale the same for the close-up mark; with
    // 0.3 a fully hovered item is drawn 1.3 times its size.
    float upscale, plusUpscale;
    float reflectionX, reflectionY;
    float itemPivotX, itemPivotY, reflectionPivotX, reflectionPivotY;
    float wobbleTime, wobbleStep;
    float counterX, counterY;
    KText* counterFont;

    PanelLook(const MConfiguration& c, const MFontList& fonts) {
        auto number = [&c](const char* key, float fallback) { return c.getFloat(intern(key), fallback); };
        upscale = number("inventory_upscale_size", 0.3f);
        plusUpscale = number("inventory_plus_upscale_size", 0.3f);
        reflectionX = number("inventory_reflection_offset_x", 20);
        reflectionY = number("inventory_reflection_offset_y", 20);
        itemPivotX = number("inventory_item_pivot_x", 0.5f);
        itemPivotY = number("inventory_item_pivot_y", 0.5f);
        reflectionPivotX = number("inventory_reflection_pivot_x", 0.5f);
        reflectionPivotY = number("inventory_reflection_pivot_y", 0.5f);
        // The floor of 0.01 keeps the fade divisor in drawPanel (wobbleTime × 100) at least 1. The
        // floor of 0 stops a later slot from starting before an earlier one.
        wobbleTime = std::max(number("inventory_wobble_time", 0.2f), 0.01f);
        wobbleStep = std::max(number("inventory_wobble_step", 0.07f), 0.0f);
        counterX = number("inventory_counter_x", 0);
        counterY = number("inventory_counter_y", 0);
        // May be null; drawPanel then draws no counters.
        counterFont = fonts.drawingFont(c.getInt(sym::inventory_font(), 0));
    }
};

// Pieces still flying in are not shown yet, and the result picks one of the ten count variants.
// For example, count 12 with 1 pending gives 9, and count 1 with 2 pending gives 0.
int countVariantOf(const InventoryItem& item) { return std::clamp(item.count - item.pendingPicks, 0, 9); }

} // namespace

// Rebuilt on each call from the game configuration and settings, so a changed font, scaling or
// screen size applies at once.
TooltipStyle MInventory::tooltipStyle() const {
    TooltipStyle style;
    style.font = fonts_.drawingFont(game_.gameConfig.getInt(sym::hud_tooltip_font(), 0));
    style.back = hudTooltipBack;
    style.fontScale = game_.settings.globalFontScaling;
    style.screenW = game_.settings.screenW;
    style.screenH = game_.settings.screenH;
    return style;
}

// Pictures come from the replacement when there is one, but the version name is read from the item
// itself. It reads taken_item_version while the item is the taken one and item_version otherwise.
// A version that is not a string, or that names no set, falls back to the default set, which must
// exist.
const ItemImageSet& MInventory::imageSetFor(const InventoryItem& item) const {
    const InventoryItem& source = item.replacement ? *item.replacement : item;
    const Value* version = item.variable(&item == takenItem() ? sym::taken_item_version() : sym::item_version());
    if (version && version->isString())
        for (const std::unique_ptr<ItemImageSet>& set : source.imageSets)
            if (set->name == version->symbol())
                return *set;
    return *source.defaultImageSet;
}

// Draws nothing when the set lacks a picture of that kind. The set element's animation is copied
// and only its texture swapped, so its frames are kept while the clock is the item's element (0
// without one). The size is the item's width and height, not the texture's. The pivot is also
// shifted: pivot 1 on an 80-wide item anchors at x + 40, the right edge of the unscaled picture.
void MInventory::drawItemPicture(const InventoryItem& item, int countVariant, int kind, float x, float y,
                                 float pivotX, float pivotY, float scale, float alpha) const {
    const ItemImageSet& set = imageSetFor(item);
    MTexture* picture = set.picture(countVariant, kind);
    if (!picture || !set.element || !set.element->visual)
        return;
    MImageAnim image = set.element->visual->image;
    image.texture = picture;
    const float time = item.element ? static_cast<float>(roundToInteger(item.element->time)) : 0;
    const auto width = static_cast<float>(item.width), height = static_cast<float>(item.height);
    Corners corners = rectangleCorners((pivotX - 0.5f) * width + x, (pivotY - 0.5f) * height + y, width * scale,
                                       height * scale, 0, pivotX, pivotY);
    drawElementImage(*set.element, image, image.frameRect(time), corners, packColor(1, 1, 1, alpha));
}

// Panels are drawn in their order, so a later panel covers an earlier one where they overlap.
void MInventory::drawPanels(float scale) {
    for (InventoryPanel& panel : panels)
        drawPanel(panel, scale);
}

// Layers go back to front: first the hover particles behind, then each item's reflection, under
// picture, picture and close-up mark. After that come the particles in front, the pick-up tooltips
// and finally the counters. The look is read again from the configuration on every draw.
void MInventory::drawPanel(InventoryPanel& panel, float scale) {
    const PanelLook look(game_.gameConfig, fonts_);
    if (hooks.drawHoverParticles)
        for (InventoryItem* item : panel.items)
            hooks.drawHoverParticles(*item, false, item->edgeOpacity * item->glow * scale);
    // Items past the last visible slot share its delay, and items before wobbleFirst start at
    // once.
    const auto lastSlot = static_cast<float>(std::max(layout.visibleItems - 1, 0));
    for (InventoryItem* item : panel.items) {
        float fade = 1, curve = 1;
        // Each slot starts wobbleStep × 100 ticks after the one before it, counted from
        // wobbleFirst. With a step of 0.07, an item two slots along waits 14 ticks, so at tick 24
        // it has a = 10.
        if (panel.wobbling) {
            // The wobble runs along the panel from the first visible slot.
            const float a = static_cast<float>(panel.wobbleTicks) -
                            std::clamp(static_cast<float>(item->slot - panel.wobbleFirst), 0.0f, lastSlot) *
                                look.wobbleStep * 100;
            // fade reaches 1 after wobbleTime × 100 ticks: with 0.2 that is 20, so a = 10 gives
            // 0.5. Before its turn a is negative and fade is 0.
            fade = std::clamp(a / (look.wobbleTime * 100), 0.0f, 1.0f);
            // The curve is sampled at 0 until the slot's turn comes, so waiting items hold its
            // starting value.
            curve = wobbleCurve_.value(std::max(a, 0.0f));
        }
        const float alpha = scale * item->edgeOpacity * item->glow;
        if (alpha <= 0)
            continue; // scrolled out of view, or not here yet
        // Hovering and the wobble multiply: highlight 1 with upscale 0.3 and curve 1.1 gives 1.43.
        const float pictureScale = curve * (item->highlight * look.upscale + 1);
        const int n = countVariantOf(*item);
        const auto x = static_cast<float>(item->x), y = static_cast<float>(item->y);
        // The reflection goes first, shifted by its offset and using its own pivot, so the under
        // picture and the picture cover it.
        drawItemPicture(*item, n, kItemReflection, x + look.reflectionX, y + look.reflectionY, look.reflectionPivotX,
                        look.reflectionPivotY, pictureScale, alpha);
        drawItemPicture(*item, n, kItemUnderPicture, x, y, look.itemPivotX, look.itemPivotY, pictureScale, alpha);
        drawItemPicture(*item, n, kItemPicture, x, y, look.itemPivotX, look.itemPivotY, pictureScale, alpha);
        // Only items with a close-up get a mark, and a replaced item only if its replacement has
        // one too. Only the mark takes the wobble's fade.
        if (item->itemScene && (!item->replacement || item->replacement->itemScene))
            drawIndication(*item, item->highlight * look.plusUpscale + 1, alpha * fade);
    }
    if (hooks.drawHoverParticles)
        for (InventoryItem* item : panel.items)
            hooks.drawHoverParticles(*item, true, item->edgeOpacity * item->glow);
    // Tooltips are drawn while their ticks are below their duration, even for items whose alpha is
    // 0.
    for (InventoryItem* item : panel.items)
        if (item->tooltipTicks < item->tooltipDuration)
            drawPickedTooltip(*item, scale);
    // Counters need the configured font and skip items that are not shown at all.
    if (look.counterFont)
        for (InventoryItem* item : panel.items)
            if (item->edgeOpacity * item->glow > 0)
                drawCounter(*item, *look.counterFont, look.counterX, look.counterY, scale);
}

// The close-up's mark: active while it still has something to do.
void MInventory::drawIndication(const InventoryItem& item, float scale, float alpha) {
    // Usability is judged on the replacement when there is one, but the texture variables are the
    // item's own. An element in such a variable overrides the HUD's active or inactive mark, and
    // with neither present nothing is drawn.
    const InventoryItem& shown = item.replacement ? *item.replacement : item;
    const MElement* picture = nullptr;
    if (shown.usable && plusIndication())
        picture = elementVariable(item, sym::active_texture()) ? elementVariable(item, sym::active_texture())
                                                                : hudItemActive;
    else
        picture = elementVariable(item, sym::inactive_texture()) ? elementVariable(item, sym::inactive_texture())
                                                                  : hudItemInactive;
    if (picture)
        drawCentred(*picture, static_cast<float>(item.x), static_cast<float>(item.y), scale, alpha);
}

// Fades in and out over 25 ticks at either end of its time.
void MInventory::drawPickedTooltip(const InventoryItem& item, float scale) {
    // With a total of 200: tick 10 gives 0.4, tick 100 gives 1, and tick 190 (past 175) gives 10 ×
    // 0.04 = 0.4. When the total is under 50, the closing fade is checked first and wins. The
    // tooltip sits (30, 18) from the item's centre.
    const int32_t total = item.tooltipDuration, ticks = item.tooltipTicks;
    float opacity = total - 25 < ticks ? static_cast<float>(total - ticks) * kTooltipFadeStep
                    : ticks > 24       ? 1.0f
                                       : static_cast<float>(ticks) * kTooltipFadeStep;
    drawTooltip(tooltipStyle(), static_cast<float>(item.x + 30), static_cast<float>(item.y + 18), itemTooltip(item),
                ticks, opacity * scale, false);
}

void MInventory::drawCounter(const InventoryItem& item, KText& font, float offsetX, float offsetY, float scale) {
    // An empty counter text draws nothing.
    const std::string text = counterText(item);
    if (text.empty())
        return;
    const float alpha = scale * item.edgeOpacity * item.glow;
    TextPlacement place;
    // Placed at the item's centre plus the configured offset, rounded to whole pixels.
    place.x = static_cast<float>(roundToInteger(static_cast<float>(item.x) + offsetX));
    place.y = static_cast<float>(roundToInteger(static_cast<float>(item.y) + offsetY));
    place.horizontal = 2; // centred on the point, hanging from it
    place.vertical = 0;
    KTextBoxSize size = font.measureTextBox(text.c_str(), 0, -1, 1, 1);
    // The box is measured first, then the text is drawn in black and white, both at the item's
    // alpha.
    drawElementText(font, text.c_str(), -1, size.width, size.height, -1, 1, 1, place, packColor(0, 0, 0, alpha),
                    packColor(1, 1, 1, alpha));
}

// Drawn at full opacity about its centre, with no reflection and no mark.
void MInventory::drawTakenItem(InventoryItem& item, float x, float y, float scale) {
    const int n = countVariantOf(item);
    drawItemPicture(item, n, kItemUnderPicture, x, y, 0.5f, 0.5f, scale, 1);
    drawItemPicture(item, n, kItemPicture, x, y, 0.5f, 0.5f, scale, 1);
}

} // namespace glint
