// Play by keys and gamepads: each tick's keys and buttons step the focus
// before the pointer reads its input, and the focus answers by placing the
// pointer and pressing for it, so that the game hears what a mouse would
// have done. The outline is drawn over the game, under the pointer.
#include "app/application.h"
#include "engine.h"

#include "app/dev/dev_canvas.h"
#include "engine/window/gamepads.h"
#include "game/focus/focus.h"
#include "game/focus/hotspot_outline.h"
#include "game/inventory/inventory.h"
#include "resource/config/configuration.h"
#include "scene/elements/element.h"
#include "script/script_system.h"
#include "script/symbols/symbol.h"

#include <algorithm>

namespace glint {

namespace {

FocusDirection directionOf(const InputEdges& input, bool keys) {
    struct Way {
        int key, pad, stick;
        FocusDirection direction;
    };
    static const Way ways[] = {
        {kLeftKey, kPadLeft, kStickLeft, FocusDirection::Left},
        {kUpKey, kPadUp, kStickUp, FocusDirection::Up},
        {kRightKey, kPadRight, kStickRight, FocusDirection::Right},
        {kDownKey, kPadDown, kStickDown, FocusDirection::Down},
    };
    for (const Way& way : ways)
        if ((keys && input.keyPressed[way.key]) || input.keyPressed[kPadSlot + way.pad] ||
            input.keyPressed[kStickSlot + way.stick])
            return way.direction;
    return FocusDirection::None;
}

bool pad(const InputEdges& input, int button) { return input.keyPressed[kPadSlot + button] != 0; }

uint8_t channel(const MConfiguration& config, Symbol* key, int fallback) {
    return static_cast<uint8_t>(std::clamp(config.getInt(key, fallback), 0, 255));
}

} // namespace

void MEngine::stepFocus() {
    // The press of the last tick comes up: a click, not a hold.
    if (keyClickHeld_) {
        input.buttonReleased[0] = 1;
        input.buttonHeld[0] = 0;
        keyClickHeld_ = false;
    }
    // While the game asks for text, Return, Space, Backspace and the arrows
    // belong to the typing.
    const bool keys = !script_->textAsked;
    const bool shift = input.keyHeld[kLeftShiftKey] || input.keyHeld[kRightShiftKey];
    FocusKeys in;
    in.next = input.keyPressed[kTabKey] && !shift;
    in.previous = input.keyPressed[kTabKey] && shift;
    in.direction = directionOf(input, keys);
    in.activate = (keys && (input.keyPressed[kReturnKey] || input.keyPressed[kSpaceKey])) || pad(input, kPadA);
    in.putBack = (keys && input.keyPressed[kBackspaceKey]) || input.keyPressed[kEscapeKey] || pad(input, kPadB);
    in.toItems = pad(input, kPadY);
    in.scroll = pad(input, kPadLeftShoulder) ? -1 : pad(input, kPadRightShoulder) ? 1 : 0;
    in.hint = pad(input, kPadX);
    in.waiting = waiting;
    in.pointerUsed = input.pointerUsed;
    input.pointerUsed = false;
    if (pad(input, kPadB))
        input.keyPressed[kEscapeKey] = 1; // B is Escape
    if (pad(input, kPadStart))
        mainMenuRequested = true;
    const FocusMove move = focus->step(in);
    if (move.putBack) {
        pointer.dropObject(1);
        input.keyPressed[kEscapeKey] = 0;
    }
    if (move.place) {
        input.pointerX = move.x;
        input.pointerY = move.y;
        input.fingerInput = false;
    }
    if (move.click) {
        input.buttonPressed[0] = input.buttonHeld[0] = 1;
        keyClickHeld_ = true;
    }
}

void MEngine::drawFocus() {
    if (phase != 0 || !started || switching() || !focus)
        return;
    const bool showAll = app.options.showHotspots.isNumber() && app.options.showHotspots.number > 0.5 &&
                         (input.keyHeld[kHotspotsKey] || input.keyHeld[kPadSlot + kPadBack]) &&
                         !script_->textAsked;
    FocusTarget focused;
    const bool outlined = focus->shown() && focus->focused(focused);
    if (!showAll && !outlined)
        return;
    if (!outlineCanvas_)
        outlineCanvas_ = std::make_unique<DevCanvas>();
    if (!outlineCanvas_->ready())
        return;
    const MConfiguration& config = app.gameConfig;
    const uint32_t colour = devColour(channel(config, sym::focus_outline_r(), 255),
                                      channel(config, sym::focus_outline_g(), 210),
                                      channel(config, sym::focus_outline_b(), 60));
    const float width = std::clamp(config.getFloat(sym::focus_outline_width(), 3), 1.0f, 32.0f);
    auto outline = [&](const FocusTarget& target) {
        if (target.element) {
            traceHotspot(
                *target.element,
                [&](PolygonPoint a, PolygonPoint b) { outlineCanvas_->line(a.x, a.y, b.x, b.y, width, colour); },
                {0, 0});
            return;
        }
        // An item in its panel: the box of its picture.
        const float half = inventory->layout.itemSize / 2;
        const float l = target.x - half, t = target.y - half, r = target.x + half, b = target.y + half;
        outlineCanvas_->line(l, t, r, t, width, colour);
        outlineCanvas_->line(r, t, r, b, width, colour);
        outlineCanvas_->line(r, b, l, b, width, colour);
        outlineCanvas_->line(l, b, l, t, width, colour);
    };
    if (showAll)
        for (const FocusTarget& target : focus->targets())
            outline(target);
    else
        outline(focused);
}

} // namespace glint
