// Play without a pointer: a focus that steps between what the pointer
// could click now, moved by keys or a gamepad. It is a layer on top of the
// pointer: stepping places the pointer on the focused hotspot (the game
// sees the hover as a mouse would make it), and activating it clicks
// there, so the game hears the same events as from a mouse.
//
// The order: the hotspots of the active scene and its open layers (zoom
// zones and portals among them), then the inventory's items, then the
// HUD's buttons; within each, from the top left, row by row. A hotspot is
// a target only at a point where the click dispatch would give it the
// click: one covered by a layer above it is not.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace glint {

class MElement;
class MInventory;
class MNavigation;
class MPointer;
class MScene;
struct InventoryItem;
struct ScriptTask;

enum class FocusGroup : int { Scene = 0, Items = 1, Hud = 2 };

struct FocusTarget {
    ScriptTask* task = nullptr;    // a task's hotspot, or
    InventoryItem* item = nullptr; // an item in its panel
    const MElement* element = nullptr; // what the outline is drawn around (null for an item)
    float x = 0, y = 0;            // where the pointer clicks it, in the game area
    FocusGroup group = FocusGroup::Scene;

    bool same(const FocusTarget& other) const { return task == other.task && item == other.item; }
};

enum class FocusDirection : int { None = 0, Left, Up, Right, Down };

// One tick's keys and buttons, as edges.
struct FocusKeys {
    bool next = false, previous = false; // Tab, Shift+Tab
    FocusDirection direction = FocusDirection::None;
    bool activate = false;  // Return, Space, the gamepad's A
    bool putBack = false;   // Escape, Backspace, the gamepad's B: the carried object goes back
    bool toItems = false;   // the gamepad's Y: to the first item
    int scroll = 0;         // the gamepad's shoulders: -1 the panel's left arrow, 1 its right
    bool hint = false;      // the gamepad's X: the HUD button that asks the hint engine
    bool waiting = false;   // the game takes no clicks but a waiting one
    bool pointerUsed = false; // the mouse moved or clicked, a finger touched
    bool pointerFree = false; // the gamepad's stick moved the pointer itself
};

// What the pointer is to do this tick.
struct FocusMove {
    bool place = false; // the pointer goes to (x, y)
    float x = 0, y = 0;
    bool click = false; // and clicks there (or where it is)
    bool putBack = false; // the carried object goes back, the key is spent
};

class MFocus {
public:
    MFocus(MNavigation& navigation, MPointer& pointer) : navigation_(navigation), pointer_(pointer) {}

    // Null until the inventory exists.
    void setInventory(MInventory* inventory) { inventory_ = inventory; }

    // Every target in focus order, each at a point where a click reaches it.
    std::vector<FocusTarget> targets() const;
    // The focused target while it is still a target, else nothing.
    bool focused(FocusTarget& out) const;
    // The focus is drawn until the mouse or a finger is used.
    bool shown() const { return shown_; }

    // One tick's keys; what the pointer does follows. Activating with
    // nothing focused clicks where the pointer is when nothing could be
    // focused ("click to continue") or the stick has moved the pointer,
    // else focuses the first target.
    FocusMove step(const FocusKeys& keys);
    // Focuses the target directly (the keys' proof aims with it).
    void focus(const FocusTarget& target);

    // Read-aloud's hook: called once the pointer's hover has followed a
    // focus that moved, with the tooltip text the hovered hotspot shows
    // ("" when it has none).
    std::function<void(const std::string& tooltip)> focusChanged;
    // The engine tells after the pointer's tick; the hook runs when the
    // focus moved since the last call.
    void announce(const std::string& tooltip);

private:
    bool clickable(const ScriptTask& task, float x, float y) const;
    void addTaskTargets(std::vector<FocusTarget>& out) const;
    void addItemTargets(std::vector<FocusTarget>& out) const;
    FocusMove moveTo(const FocusTarget& target);
    // The target of the button the keys name (scroll or hint), or -1.
    int buttonTarget(const std::vector<FocusTarget>& order, const FocusKeys& keys) const;

    MNavigation& navigation_;
    MPointer& pointer_;
    MInventory* inventory_ = nullptr;
    // Compared, never followed: a task or an item that is gone is no
    // longer among the targets.
    FocusTarget current_;
    bool has_ = false;
    bool shown_ = false;
    // The stick moved the pointer: activating clicks where it is, until
    // the focus steps again.
    bool free_ = false;
    bool moved_ = false;
};

// The target of order's that lies nearest from (x, y) in direction: ahead
// along its axis, with what lies aside counting twice; -1 when none.
int nearestInDirection(const std::vector<FocusTarget>& order, float x, float y, FocusDirection direction);

} // namespace glint
