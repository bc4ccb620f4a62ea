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
#include <cmath>

namespace glint {

namespace {

// Below this the stick rests; pushed all the way it sweeps the pointer
// across the game's width in a second and a half (150 ticks).
constexpr float kStickRest = 0.2f;
constexpr float kStickSweepTicks = 150;

FocusDirection directionOf(const InputEdges& input, bool keys, bool stick) {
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
            (stick && input.keyPressed[kStickSlot + way.stick]))
            return way.direction;
    return FocusDirection::None;
}

bool pad(const InputEdges& input, int button) { return input.keyPressed[kPadSlot + button] != 0; }

bool shoulderHeld(const InputEdges& input) {
    return input.keyHeld[kPadSlot + kPadLeftShoulder] || input.keyHeld[kPadSlot + kPadRightShoulder];
}

float beyondRest(float way) { return std::fabs(way) < kStickRest ? 0 : way; }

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
    // While a shoulder is held, the stick moves the pointer instead of
    // stepping the focus.
    const bool steering = shoulderHeld(input);
    FocusKeys in;
    in.pointerFree = steering && steerPointer();
    in.next = input.keyPressed[kTabKey] && !shift;
    in.previous = input.keyPressed[kTabKey] && shift;
    in.direction = directionOf(input, keys, !steering);
    in.activate = (keys && (input.keyPressed[kReturnKey] || input.keyPressed[kSpaceKey])) || pad(input, kPadA);
    in.putBack = (keys && input.keyPressed[kBackspaceKey]) || input.keyPressed[kEscapeKey] || pad(input, kPadB);
    in.toItems = pad(input, kPadY);
    in.scroll = shoulderScroll();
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

bool MEngine::steerPointer() {
    const float x = beyondRest(input.stickX), y = beyondRest(input.stickY);
    if (x == 0 && y == 0)
        return false;
    const float step = app.settings.screenW / kStickSweepTicks;
    input.pointerX = std::clamp(input.pointerX + x * step, 0.0f, std::max(0.0f, app.settings.screenW - 1));
    input.pointerY = std::clamp(input.pointerY + y * step, 0.0f, std::max(0.0f, app.settings.screenH - 1));
    input.fingerInput = false;
    stickSteered_ = true;
    return true;
}

// A shoulder scrolls the panel as it comes up, unless it was held to steer
// the pointer: -1 the left arrow, 1 the right, 0 neither.
int MEngine::shoulderScroll() {
    int scroll = 0;
    if (!stickSteered_)
        scroll = input.keyReleased[kPadSlot + kPadLeftShoulder]    ? -1
                 : input.keyReleased[kPadSlot + kPadRightShoulder] ? 1
                                                                   : 0;
    if (!shoulderHeld(input))
        stickSteered_ = false;
    return scroll;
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
