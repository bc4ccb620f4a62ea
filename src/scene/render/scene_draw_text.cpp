// An element's displayed text: assembled from its localized key and its
// "text" variable, measured and drawn with its font.
#include <algorithm>
#include <cstring>

#include "engine/text/text.h"
#include "scene/elements/element.h"
#include "scene_draw.h"
#include "scene/scene_engine_state.h"
#include "scene/update/scene_update.h"
#include "script/values/array_object.h"
#include "text/font_list.h"
#include "text/localization.h"

namespace glint {

namespace {

// Capacity includes the terminating zero, so assembled text holds at most 65535 characters.
constexpr size_t kTextBufferSize = 65536;

// The one buffer every element text is assembled in; a text that would
// pass its end is cut there.
class TextAssembly {
public:
    // Writing the zero as well as resetting the length keeps text() a valid empty string until the
    // next append.
    void clear() { length_ = 0, buffer_[0] = 0; }
    void append(const char* text) {
        // One byte is kept for the terminator, so room reaches zero when the buffer is full and
        // later appends copy nothing. For example, at length 65530 room is 4, and a 10-character
        // text copies 4 characters, leaving length 65534 with the zero after them.
        size_t room = kTextBufferSize - 1 - length_;
        size_t count = std::min(std::strlen(text), room);
        std::memcpy(buffer_ + length_, text, count);
        length_ += count;
        buffer_[length_] = 0;
    }
    const char* text() const { return buffer_; }

private:
    char buffer_[kTextBufferSize];
    size_t length_ = 0;
};

// A function-local static, so every assembling call to MElement::text writes the same buffer and
// overwrites the text an earlier call returned.
TextAssembly& assembly() {
    static TextAssembly buffer;
    return buffer;
}

// Null when text_key is missing, not a string or empty, or when its localization is missing or
// empty, so callers test only for null.
const char* localizedPart(const MElement& e) {
    const Value* key = e.members.get(sym::text_key());
    if (!key || !key->isString() || !key->symbol()->text[0])
        return nullptr;
    const char* text = localizedText(key->symbol());
    return text && text[0] ? text : nullptr;
}

// A null or non-string item adds nothing but still keeps its separating newline: ["a", 5, "b"]
// becomes "a\n\nb".
void appendLines(TextAssembly& out, const ArrayObject& lines) {
    for (size_t i = 0; i < lines.items.size(); ++i) {
        if (i > 0)
            out.append("\n");
        const Value* item = lines.items[i];
        if (item && item->isString())
            out.append(item->symbol()->text);
    }
}

// The fallback also covers a member that exists but holds something other than a number.
float numberMember(const MElement& e, Symbol* key, float fallback) {
    const Value* value = e.members.get(key);
    return value && value->isNumber() ? static_cast<float>(value->number) : fallback;
}

// A present non-number adds nothing.
float offsetMember(const MElement& e, Symbol* key) { return numberMember(e, key, 0); }

} // namespace

// Null when there is no font list or it gives no font for e.font; the text, measure and draw
// functions all stop on null.
KText* elementFont(const MElement& e) {
    const MFontList* fonts = sceneEngineState().fonts;
    return fonts ? fonts->drawingFont(e.font) : nullptr;
}

// Without a "text" member, or with one set to none, the localized string is returned directly and
// the shared buffer stays untouched. Otherwise the localized part goes first only under
// mergeTextKeyAndText. A text value of any other type adds nothing.
const char* MElement::text() const {
    if (!elementFont(*this))
        return nullptr;
    const char* localized = localizedPart(*this);
    const Value* text = members.get(sym::text());
    if (!text || text->isNone())
        return localized;
    TextAssembly& out = assembly();
    out.clear();
    if (localized && sceneEngineState().mergeTextKeyAndText)
        out.append(localized);
    if (text->isString())
        out.append(text->symbol()->text);
    else if (text->is(ValueType::Array) && text->pointer)
        appendLines(out, *text->as<ArrayObject>());
    return out.text();
}

void drawElementText(KText& font, const char* text, int maxChars, float measuredW, float measuredH,
                     float lineHeight, float scaleX, float scaleY, const TextPlacement& place,
                     uint32_t outlineColor, uint32_t color) {
    // Null or empty text draws nothing.
    if (!text || !text[0])
        return;
    const SceneEngineState& state = sceneEngineState();
    // The global factor multiplies whatever scale the caller passed.
    scaleX *= state.globalFontScaling;
    scaleY *= state.globalFontScaling;
    float y = place.y;
    // Vertical modes: 1 puts the box top at y by pivotY, 2 centres the measured height on y, and 3
    // puts the text bottom at the box bottom. For case 3 with y 100, pivotY 0.5, box height 40 and
    // measured height 10: 100 + 20 - 10 = 110.
    switch (place.vertical) {
    case 1: y -= place.boxHeight * place.pivotY; break;
    case 2: y -= measuredH / 2; break;
    case 3: y = y + (1 - place.pivotY) * place.boxHeight - measuredH; break;
    default: break;
    }
    // The box edges come from the pivot. Mode 3 right-aligns in that box, mode 2 centres the
    // measured width on place.x and ignores the box, and any other mode left-aligns.
    float left = place.x - place.boxWidth * place.pivotX, right = left + place.boxWidth;
    int alignment = place.horizontal == 3 ? K_ALIGN_RIGHT : K_ALIGN_LEFT;
    if (place.horizontal == 2) {
        left = place.x - measuredW / 2, right = place.x + measuredW / 2;
        alignment = K_ALIGN_CENTER;
    }
    // A colour whose top byte is zero skips its pass. The outline is drawn four times, one pixel
    // off diagonally each way, before the main text so that the main text lands on top.
    if (outlineColor >> 24) {
        font.setColor(outlineColor);
        for (float dx : {-1.0f, 1.0f})
            for (float dy : {-1.0f, 1.0f})
                font.drawTextBox(text, maxChars, left + dx, right + dx, y + dy, alignment, lineHeight, scaleX,
                                 scaleY);
    }
    if (color >> 24) {
        font.setColor(color);
        font.drawTextBox(text, maxChars, left, right, y, alignment, lineHeight, scaleX, scaleY);
    }
}

namespace {

// A missing font_height, or one below 1, gives -1.
float elementLineHeight(const MElement& e) {
    float height = numberMember(e, sym::font_height(), -1);
    return height >= 1 ? height : -1;
}

struct TextScale {
    float x = 1, y = 1;
};

TextScale textScaleOf(const MElement& e) {
    // With fontScaling off, text keeps scale 1 whatever the element's absolute scale.
    if (sceneEngineState().fontScaling)
        return {e.absScaleX, e.absScaleY};
    return {};
}

} // namespace

TextExtent measureElementText(MElement& e, const char* text, float lineHeight) {
    KText* font = elementFont(e);
    if (!font || !text)
        return {};
    TextScale scale = textScaleOf(e);
    // The width limit is absW truncated toward zero, so 99.7 measures against 99.
    KTextBoxSize size = font->measureTextBox(text, static_cast<float>(static_cast<int>(e.absW)), lineHeight,
                                             scale.x, scale.y);
    return {size.width, size.height};
}

void drawTextOfElement(MElement& e, const char* text, float opacity) {
    KText* font = elementFont(e);
    if (!font || !text || !text[0])
        return;
    float tint[3] = {1, 1, 1};
    if (e.hasFlag(kElementTinted))
        for (int i = 0; i < 3; ++i)
            tint[i] = e.tint[i] / 255.0f;
    float r = e.textColor[0] / 255.0f * tint[0], g = e.textColor[1] / 255.0f * tint[1],
          b = e.textColor[2] / 255.0f * tint[2];
    uint32_t color = packColor(r, g, b, opacity);
    // Without the outline flag, the outline colour gets alpha 0.
    float outlineAlpha = e.hasFlag(kElementTextOutline) ? opacity : 0;
    // The element under the pointer gets an outline of its own text colour at half brightness; any
    // other element gets a black one.
    uint32_t outline = pointerTarget() == &e ? packColor(r / 2, g / 2, b / 2, outlineAlpha)
                                             : packColor(0, 0, 0, outlineAlpha);
    // charsCount is rounded half up, so 2.5 gives 3; zero or less passes -1.
    int maxChars = e.charsCount > 0 ? static_cast<int>(e.charsCount + 0.5f) : -1;
    float lineHeight = elementLineHeight(e);
    TextScale scale = textScaleOf(e);
    TextExtent size = measureElementText(e, text, lineHeight);
    TextPlacement place;
    place.x = e.absX + offsetMember(e, sym::text_offset_x());
    place.y = e.absY + offsetMember(e, sym::text_offset_y());
    place.boxWidth = e.absW, place.boxHeight = e.absH;
    place.pivotX = e.pivotX, place.pivotY = e.pivotY;
    // textAlign packs two digits: the ones give the horizontal mode and the tens the vertical, so
    // 21 means horizontal 1 with vertical 2.
    place.horizontal = e.textAlign % 10;
    place.vertical = e.textAlign / 10;
    drawElementText(*font, text, maxChars, size.width, size.height, lineHeight, scale.x, scale.y, place, outline,
                    color);
}

} // namespace glint
