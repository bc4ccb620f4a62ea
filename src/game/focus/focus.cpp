/*
 * Builds the focus order by replaying the click dispatch. A hotspot joins only at the first
 * candidate point where reachedAt, trying each click layer in dispatch order, gives it the click,
 * and a clickable item joins where a click at its centre reaches a panel. The order is sorted by
 * group, row and x, and is rebuilt whenever it is needed. step turns one tick's keys into a
 * pointer move, moveTo sets the focus, and announce reports each move once.
 */
#include "focus.h"

#include <algorithm>
#include <cmath>

#include "game/focus/hotspot_outline.h"
#include "game/inventory/inventory.h"
#include "game/navigation/navigation.h"
#include "game/pointer/pointer.h"
#include "scene/elements/element.h"
#include "scene/geometry/element_geometry.h"
#include "scene/scene.h"
#include "script/commands/commands.h"
#include "script/interpreter/interpreter.h"
#include "script/symbols/symbol.h"
#include "script/script_system.h"

namespace glint {

namespace {

// Hotspots whose tops lie this close count as one row of the order.
constexpr float kRowHeight = 16;
// Points of a hotspot tried, per side, when its centre is covered.
constexpr int kSamplesPerSide = 5;

// The targets of one layer of the click dispatch, collected once.
struct LayerTargets {
    MScene* scene = nullptr;
    // Whether this layer's dispatch also tries the inventory panels, after its own targets.
    bool withPanels = false;
    std::vector<PointerTarget> targets;
};

// Layers without a scene are kept too, so the dispatch order holds; each scene's targets are
// refreshed by the CollectTargets pass and then copied once.
std::vector<LayerTargets> collectLayers(const MPointer& pointer, const MNavigation& navigation) {
    std::vector<LayerTargets> layers;
    for (const ClickLayer& layer : pointer.clickLayers(navigation)) {
        LayerTargets& collected = layers.emplace_back();
        collected.scene = layer.scene;
        collected.withPanels = layer.withPanels;
        if (!layer.scene)
            continue;
        updateTasks(layer.scene->scope, TaskPass::CollectTargets);
        collected.targets = layer.scene->scope.targets;
    }
    return layers;
}

// The centre the hint engine names (the hotspot's hint offset turned with
// it), then the middle of its outline's box, then points spread over the
// box: scene points of the element's own scene.
std::vector<PolygonPoint> candidatePoints(const MElement& element) {
    std::vector<PolygonPoint> points{hintPoint(element)};
    // These are sentinels: with no outline point, left stays above right and only the hint point
    // is tried.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const std::vector<PolygonPoint>& outline : hotspotOutlines(element))
        for (const PolygonPoint& p : outline) {
            left = std::min(left, p.x), right = std::max(right, p.x);
            top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        }
    if (left > right)
        return points;
    points.push_back({(left + right) / 2, (top + bottom) / 2});
    // A 5 by 5 grid of cell centres: a box from x 0 to 100 gives columns at 10, 30, 50, 70 and 90.
    for (int row = 0; row < kSamplesPerSide; ++row)
        for (int column = 0; column < kSamplesPerSide; ++column)
            points.push_back({left + (right - left) * (column + 0.5f) / kSamplesPerSide,
                              top + (bottom - top) * (row + 0.5f) / kSamplesPerSide});
    return points;
}

// Tests an enabled item's click box, centred on the item and half-open: with width 80, an item at
// x 200 takes x from 160 up to, but not including, 240.
bool itemUnder(const InventoryPanel& panel, float x, float y, float width) {
    for (const InventoryItem* m : panel.items)
        if (m->clickTask && m->clickTask->state == TaskEnabled && m->x - width / 2 <= x && x < m->x + width / 2 &&
            m->y - m->height / 2.0f <= y && y < m->y + m->height / 2.0f)
            return true;
    return false;
}

// What the click dispatch gives a click at (x, y) of the game area: the
// task, or an item of a panel (task null, panel true), or nothing.
struct Reached {
    const ScriptTask* task = nullptr;
    bool panel = false;
};

// The first layer whose targets hold an element hit at the point wins; a layer's panels are tried
// after its own targets and before the next layer.
Reached reachedAt(const std::vector<LayerTargets>& layers, const MInventory* inventory, float itemWidth, float x,
                  float y) {
    for (const LayerTargets& layer : layers) {
        if (layer.scene) {
            const PolygonPoint p = screenToScene(*layer.scene, x, y);
            for (const PointerTarget& target : layer.targets) {
                const MElement* element = taskElement(*target.task);
                if (element && element->hitTest(p.x, p.y))
                    return {target.task, false};
            }
        }
        if (layer.withPanels && inventory && layer.scene)
            for (const InventoryPanel& panel : inventory->panels) {
                const PolygonPoint p = screenToScene(*layer.scene, x, y);
                if (panel.anchor && panel.anchor->hitTest(p.x, p.y) && itemUnder(panel, x, y, itemWidth))
                    return {nullptr, true};
            }
    }
    return {};
}

// The handler asks the hint engine for the next thing to do: the hint
// button, whatever the game calls it.
bool asksForHint(Block* block, int depth) {
    static const int request = keywordIndex(intern("engine_request_hint"));
    static const int glitter = keywordIndex(intern("engine_request_hint_glitter"));
    // Nesting deeper than 16 blocks is not searched and counts as no request.
    if (!block || depth > 16)
        return false;
    ScriptSystem& s = script();
    for (NodeRef ref = block->first; !ref.empty();) {
        Statement statement = s.store.statement(ref);
        if (statement.command() == request || statement.command() == glitter ||
            asksForHint(statement.block(), depth + 1))
            return true;
        ref = statement.info().next;
    }
    return false;
}

// Only script handlers are searched; any other implementation never counts as a hint button.
bool asksForHint(const ScriptTask& task) {
    return task.handler && task.handler->impl == FunctionImpl::Script &&
           asksForHint(script().store.statement(task.handler->body).block(), 0);
}

// Within each group, rows are floor(y / 16): a y of 15 and a y of 17 fall in rows 0 and 1, while
// 16 and 31 share row 1.
bool inOrder(const FocusTarget& a, const FocusTarget& b) {
    const auto rowA = static_cast<int>(std::floor(a.y / kRowHeight)),
               rowB = static_cast<int>(std::floor(b.y / kRowHeight));
    if (a.group != b.group)
        return a.group < b.group;
    if (rowA != rowB)
        return rowA < rowB;
    return a.x < b.x;
}

} // namespace


std::vector<FocusTarget> MFocus::targets() const {
    std::vector<FocusTarget> order;
    if (!navigation_.activeScene)
        return order;
    const std::vector<LayerTargets> layers = collectLayers(pointer_, navigation_);
    // With no inventory the panels are never tried, so this width is never used.
    const float itemWidth = inventory_ ? inventory_->clickWidth() : 80;
    for (const LayerTargets& layer : layers) {
        const bool hud = layer.scene && (layer.scene == navigation_.hud || layer.scene == navigation_.overHud);
        for (const PointerTarget& target : layer.targets) {
            const MElement* element = taskElement(*target.task);
            // An element with a hotspot is placed through its hotspot's scene; an element with no
            // owning scene is skipped.
            const MScene* owner = element ? (element->hotspot ? element->hotspot : element)->owner() : nullptr;
            if (!element || !owner)
                continue;
            const bool known = std::any_of(order.begin(), order.end(),
                                           [&](const FocusTarget& t) { return t.task == target.task; });
            if (known)
                continue; // a layer the dispatch asks twice
            for (const PolygonPoint& p : candidatePoints(*element)) {
                const PolygonPoint at = sceneToScreen(*owner, p);
                // Rounded before the reach test, so the point tested is the one the pointer is
                // placed on.
                const float x = std::round(at.x), y = std::round(at.y);
                // The target is covered at this point; a target with no reachable candidate point
                // is left out.
                if (reachedAt(layers, inventory_, itemWidth, x, y).task != target.task)
                    continue;
                FocusTarget t;
                t.task = target.task;
                t.element = element;
                t.x = x, t.y = y;
                t.group = hud ? FocusGroup::Hud : FocusGroup::Scene;
                order.push_back(t);
                break;
            }
        }
        // Items join with each layer that tries panels; the test asks only that some panel item be
        // reached there, not which one.
        if (layer.withPanels && inventory_)
            for (const InventoryPanel& panel : inventory_->panels)
                for (InventoryItem* item : panel.items) {
                    if (!inventory_->clickable(*item))
                        continue;
                    const auto x = static_cast<float>(item->x), y = static_cast<float>(item->y);
                    if (!reachedAt(layers, inventory_, itemWidth, x, y).panel)
                        continue;
                    FocusTarget t;
                    t.item = item;
                    t.x = x, t.y = y;
                    t.group = FocusGroup::Items;
                    order.push_back(t);
                }
    }
    std::stable_sort(order.begin(), order.end(), inOrder);
    return order;
}

// Recomputes the order on each call, so a target that is no longer reachable is no longer focused.
bool MFocus::focused(FocusTarget& out) const {
    if (!has_)
        return false;
    for (const FocusTarget& target : targets())
        if (target.same(current_)) {
            out = target;
            return true;
        }
    return false;
}

FocusMove MFocus::moveTo(const FocusTarget& target) {
    // Stays set until announce clears it, so two moves before the pointer's tick are reported
    // once.
    moved_ = moved_ || !has_ || !target.same(current_);
    current_ = target;
    has_ = shown_ = true;
    free_ = false;
    FocusMove move;
    move.place = true;
    move.x = target.x, move.y = target.y;
    return move;
}

void MFocus::focus(const FocusTarget& target) { moveTo(target); }

FocusMove MFocus::step(const FocusKeys& keys) {
    FocusMove move;
    // Using the mouse, a finger or the stick hides the focus; the stick also makes activating
    // click in place.
    if (keys.pointerUsed || keys.pointerFree)
        shown_ = false;
    if (keys.pointerFree)
        free_ = true;
    // Set only while an object is carried, and returned even when nothing else acts.
    if (keys.putBack && !pointer_.takenObject.isNone())
        move.putBack = true;
    const bool stepping = keys.next || keys.previous || keys.direction != FocusDirection::None || keys.toItems;
    const bool button = keys.scroll != 0 || keys.hint;
    if (!stepping && !keys.activate && !button)
        return move;
    // While the game waits, the order stays empty: buttons and steps do nothing, and activating
    // clicks where the pointer is.
    const std::vector<FocusTarget> order = keys.waiting ? std::vector<FocusTarget>() : targets();
    // A hint or scroll button focuses its HUD target and clicks it in one tick.
    if (button) {
        const int pressed = buttonTarget(order, keys);
        if (pressed < 0)
            return move;
        FocusMove click = moveTo(order[pressed]);
        click.click = true;
        return click;
    }
    const int count = static_cast<int>(order.size());
    int at = -1;
    for (int i = 0; has_ && i < count; ++i)
        if (order[i].same(current_))
            at = i;
    if (keys.activate) {
        if (count == 0 || free_) {
            move.click = true; // "click to continue", a waiting click, or where the stick left the pointer
            return move;
        }
        // With no focused target present this focuses the first target, and with the focus hidden
        // it shows the focus again; neither case clicks.
        if (at < 0 || !shown_)
            return moveTo(order[at < 0 ? 0 : at]);
        FocusMove click = moveTo(order[at]);
        click.click = true;
        return click;
    }
    if (count == 0)
        return move;
    int next = -1;
    // The order is sorted, so this is the first item; with no items the focus does not move.
    if (keys.toItems) {
        for (int i = 0; i < count && next < 0; ++i)
            if (order[i].group == FocusGroup::Items)
                next = i;
    } else if (keys.next) {
        // Wraps: with 5 targets, next from 4 goes to 0, and previous from 0 goes to (0 + 5 - 1) %
        // 5 = 4.
        next = at < 0 ? 0 : (at + 1) % count;
    } else if (keys.previous) {
        next = at < 0 ? count - 1 : (at + count - 1) % count;
    } else if (at >= 0) {
        next = nearestInDirection(order, order[at].x, order[at].y, keys.direction);
    } else if (has_) {
        // A focused hotspot that went away (its task done or disabled)
        // still gives the place the arrow steps from.
        next = nearestInDirection(order, current_.x, current_.y, keys.direction);
    } else {
        next = 0;
    }
    return next >= 0 ? moveTo(order[next]) : move;
}

// Only HUD targets count. A negative scroll picks the first panel's left arrow and a positive one
// its right arrow; without an inventory or panels the arrow is null and nothing matches. Without
// scroll, the result is the first HUD task that asks for a hint.
int MFocus::buttonTarget(const std::vector<FocusTarget>& order, const FocusKeys& keys) const {
    const ScriptTask* arrow = nullptr;
    if (keys.scroll != 0 && inventory_ && !inventory_->panels.empty())
        arrow = keys.scroll < 0 ? inventory_->panels.front().leftTask : inventory_->panels.front().rightTask;
    for (size_t i = 0; i < order.size(); ++i) {
        const ScriptTask* task = order[i].task;
        if (!task || order[i].group != FocusGroup::Hud)
            continue;
        if (keys.scroll != 0 ? task == arrow : asksForHint(*task))
            return static_cast<int>(i);
    }
    return -1;
}

// Cleared even when no hook is set, so a hook set later hears only later moves.
void MFocus::announce(const std::string& tooltip) {
    if (!moved_)
        return;
    moved_ = false;
    if (focusChanged)
        focusChanged(tooltip);
}

// The lowest cost wins, and the earlier target on a tie: from (100, 100) going Right, (200, 100)
// costs 100 and (150, 140) costs 50 + 2 × 40 = 130.
int nearestInDirection(const std::vector<FocusTarget>& order, float x, float y, FocusDirection direction) {
    int best = -1;
    float bestCost = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const float dx = order[i].x - x, dy = order[i].y - y;
        float ahead = 0, aside = 0;
        switch (direction) {
        case FocusDirection::Left: ahead = -dx, aside = dy; break;
        case FocusDirection::Right: ahead = dx, aside = dy; break;
        case FocusDirection::Up: ahead = -dy, aside = dx; break;
        case FocusDirection::Down: ahead = dy, aside = dx; break;
        case FocusDirection::None: return -1;
        }
        // Only targets more than half a pixel ahead count, so the start point and anything level
        // with it or behind it are skipped.
        if (ahead <= 0.5f)
            continue;
        const float cost = ahead + 2 * std::fabs(aside);
        if (best < 0 || cost < bestCost) {
            best = static_cast<int>(i);
            bestCost = cost;
        }
    }
    return best;
}

} // namespace glint
