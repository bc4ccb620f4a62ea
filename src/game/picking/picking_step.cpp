// The tick of the flights: pulse, flight and arrival, the trails that die
// out behind them, and the ends that hand the item over to its panel.
#include "picking.h"

#include <algorithm>

#include "game/inventory/inventory.h"
#include "resource/config/configuration.h"
#include "scene/elements/element.h"
#include "scene/particles/particle_effects.h"
#include "scene/particles/particle_instance.h"
#include "scene/scene.h"
#include "scene/scene_registry.h"
#include "script/symbols/symbol.h"

namespace glint {

namespace {

constexpr float kFollowStep = 2;        // pixels per tick towards a moving slot
// Once a flight's tick count reaches its length minus this, both trails stop emitting; with the
// default 1.5 seconds (150 ticks) that happens at tick 145.
constexpr int32_t kTrailEndTicks = 5;   // trails stop this long before landing
// stepArrival finishes when the incremented count passes 78, so the arrival phase lasts 79 calls.
constexpr int32_t kArrivalTicks = 78;   // the feedback shows this long, and one tick
constexpr int32_t kBackDelayTicks = 25; // "pickup_back" shows this much later

// Moves value by at most step towards target without overshooting it; for example 100 towards 107
// in steps of 2 gives 102, 104, 106, then 107.
float towards(float value, float target, float step) {
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

// Its particles live on, but it emits no more; it dies with the last.
void stopEmitting(MParticleInstance* trail) {
    // A trail slot is null once stepTrails has given its instance back, so null is skipped here.
    if (trail)
        trail->finished = 1;
}

// Only calls setShown when the visibility flag differs, so per-tick calls leave an element in the
// wanted state alone; a null element, such as feedback that findFeedback did not find, is ignored.
void setShownIfNot(MElement* element, bool shown) {
    if (element && element->hasFlag(kElementVisible) != shown)
        element->setShown(shown);
}

// Pins the element to the item's current x and y through the locked-position override of both
// channels.
void placeAt(MElement& element, const InventoryItem& item) {
    element.overrideChannel(kElementPositionLocked, kChannelX, static_cast<float>(item.x));
    element.overrideChannel(kElementPositionLocked, kChannelY, static_cast<float>(item.y));
}

} // namespace

// pickupBack_ and pickupFront_ stay null until findFeedback finds them in the HUD, and every
// feedback step checks for null.
MPicking::MPicking(const MConfiguration& gameConfig, MSceneRegistry& scenes, MInventory& inventory,
                   const PulseCurve& pulse)
    : config_(gameConfig), scenes_(scenes), inventory_(inventory), pulse_(pulse) {}

// Only trails are given back here, one call per slot of each running animation.
MPicking::~MPicking() {
    for (PickingAnimation* a : running_)
        for (MParticleInstance* trail : a->trails)
            giveBackParticleInstance(trail);
}

void MPicking::findFeedback() {
    if (MScene* hud = scenes_.hud) {
        pickupBack_ = hud->findElement(sym::pickup_back());
        pickupFront_ = hud->findElement(sym::pickup_front());
    }
}

// Converts configured seconds to ticks at 100 per second, rounded; for example 1.5 gives 150, and
// the fallback is used when the key is not set.
int32_t MPicking::ticksOf(const char* key, float fallbackSeconds) const {
    return static_cast<int32_t>(roundToInteger(config_.getFloat(intern(key), fallbackSeconds) * 100.0));
}

// True while any flight that has not yet settled carries an item that no holder keeps.
bool MPicking::carriesLooseItem() const {
    return std::any_of(running_.begin(), running_.end(), [](const PickingAnimation* a) {
        return !a->settled && a->item && !a->item->holder;
    });
}

void MPicking::step() {
    // Walks backwards so that erasing record i does not shift the records still to be visited.
    for (size_t i = running_.size(); i-- > 0;) {
        PickingAnimation* a = running_[i];
        if (!a->finished)
            stepRecord(*a);
        stepTrails(*a);
        // A finished record stays in running_ until both trail slots are empty, so its trails can
        // fade out after the flight ends.
        if (a->finished && !a->trails[0] && !a->trails[1]) {
            running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
            giveBack(a);
        }
    }
}

void MPicking::stepRecord(PickingAnimation& a) {
    // Runs in every phase, so the target keeps chasing a scrolling slot through the pulse and
    // arrival as well.
    followSlot(a);
    switch (a.phase) {
    case kPickingPulse:
        // With the fallback of 1 second, the pulse lasts 100 ticks before the flight begins from
        // tick 0.
        if (++a.ticks >= ticksOf("hud_pre_picking_anim_time", 1)) {
            a.phase = kPickingFlight;
            a.ticks = 0;
        }
        break;
    case kPickingFlight: stepFlight(a); break;
    // An arrival without an item has nothing to mark, so it ends at once.
    case kPickingArrival:
        if (a.item)
            stepArrival(a);
        else
            finish(a);
        break;
    // Any other phase, including kPickingDone, finishes the record.
    default: finish(a); break;
    }
}

// The panel may still be scrolling to the item: the flight follows its
// slot, smoothly.
void MPicking::followSlot(PickingAnimation& a) {
    const InventoryItem* item = a.item;
    // An item kept by a holder is not in a panel slot, so the target is left where it is.
    if (!item || item->holder)
        return;
    a.target.x = towards(a.target.x, static_cast<float>(item->restX), kFollowStep);
    a.target.y = towards(a.target.y, static_cast<float>(item->restY), kFollowStep);
    a.target.width = towards(a.target.width, static_cast<float>(item->width), kFollowStep);
    a.target.height = towards(a.target.height, static_cast<float>(item->height), kFollowStep);
}

void MPicking::stepFlight(PickingAnimation& a) {
    const int32_t length = ticksOf("hud_picking_anim_time", 1.5f);
    ++a.ticks;
    // This test runs on every tick from the threshold on; stopEmitting only sets a flag, so
    // repeating it is harmless.
    if (a.ticks >= length - kTrailEndTicks)
        for (MParticleInstance* trail : a.trails)
            stopEmitting(trail);
    if (a.ticks < length)
        return;
    if (!a.item) {
        finish(a);
        return;
    }
    // Settling happens once per flight: settle sets settled, so a later finish will not count the
    // pick again.
    if (!a.settled)
        settle(a);
    // An item kept by a holder gets no slot feedback; the flight ends at landing.
    if (a.item->holder) {
        finish(a);
        return;
    }
    a.phase = kPickingArrival;
    a.ticks = 0;
    showFeedback(*a.item, true);
}

void MPicking::stepArrival(PickingAnimation& a) {
    // Every arrival tick places both feedback elements at the item's current x and y again, so
    // they follow a scrolling panel.
    showFeedback(*a.item, false);
    // The arrival effects start only on the first arrival tick, at the flight's target position.
    if (a.ticks == 0) {
        for (MElement* arrival : a.arrivals)
            if (arrival && scenes_.hud)
                startFreeEffect(*arrival, *scenes_.hud, nullptr, a.target.x, a.target.y, 1, 1, 1);
    }
    if (++a.ticks > kArrivalTicks) {
        finish(a);
        return;
    }
    // The back element is shown only once its time is no longer negative, which is about
    // kBackDelayTicks after the landing animation started it.
    if (pickupBack_ && pickupBack_->time >= 0)
        setShownIfNot(pickupBack_, true);
}

// The feedback marks the slot: the front at once, the back (placed when
// the picture lands) once its clock has run up from -25 ticks.
void MPicking::showFeedback(InventoryItem& item, bool landing) {
    if (MElement* back = pickupBack_) {
        placeAt(*back, item);
        if (landing)
            back->animate(-kBackDelayTicks, 0, 1, true, nullptr, true);
    }
    if (MElement* front = pickupFront_) {
        setShownIfNot(front, true);
        placeAt(*front, item);
        if (landing)
            front->restartImageAnimation();
    }
}

void MPicking::hideFeedback() {
    setShownIfNot(pickupBack_, false);
    setShownIfNot(pickupFront_, false);
}

// Live trails are updated in the record's trail mode; dead ones are given back and their slot is
// nulled, which step() tests before it erases the record.
void MPicking::stepTrails(PickingAnimation& a) {
    for (MParticleInstance*& trail : a.trails) {
        if (!trail)
            continue;
        if (trail->alive) {
            trail->update(a.trailMode);
            continue;
        }
        giveBackParticleInstance(trail);
        trail = nullptr;
    }
}

// The picture is in its place: the slot lights up, counted, with the
// item's tooltip beside it.
void MPicking::settle(PickingAnimation& a) {
    // settled is set first, so the flag already holds when finish checks it after this call.
    a.settled = true;
    for (MParticleInstance* trail : a.trails)
        stopEmitting(trail);
    InventoryItem* item = a.item;
    if (!item)
        return;
    item->glow = 1;
    // The item counts one pick less for each flight that settles; finishPicksOf uses the count to
    // skip items with no flights pending.
    --item->pendingPicks;
    item->tooltipTicks = 0;
    // The tooltip clock restarts for a duration that defaults to 2 seconds, which is 200 ticks.
    item->tooltipDuration = ticksOf("picked_item_tooltip_time", 2);
}

void MPicking::finish(PickingAnimation& a) {
    if (!a.settled)
        settle(a);
    a.phase = kPickingDone;
    // Only an item still in a panel sets the inventory's force timer, which defaults to 200 ticks.
    if (a.item && !a.item->holder)
        inventory_.forceTimer = ticksOf("force_inventory_by_picking_animation_timeout", 2);
    hideFeedback();
    a.finished = true;
}

void MPicking::finishPicksOf(InventoryItem& item) {
    // When the count is zero or less, no unfinished flight should point at this item, so the scan
    // over running_ is skipped.
    if (item.pendingPicks <= 0)
        return;
    for (PickingAnimation* a : running_)
        if (a->item == &item && !a->finished)
            finish(*a);
}

// Finishes every unfinished flight and then releases all records at once, so their live trails are
// given back instead of fading.
void MPicking::cancel() {
    for (PickingAnimation* a : running_) {
        if (!a->finished)
            finish(*a);
        giveBack(a);
    }
    running_.clear();
    // Every item's tooltip is stopped, not only the items whose flights were running.
    for (const auto& item : inventory_.items)
        item->tooltipTicks = item->tooltipDuration = 0;
}

// Gives back both trail slots, then returns the record to pool_.
void MPicking::giveBack(PickingAnimation* a) {
    for (MParticleInstance* trail : a->trails)
        giveBackParticleInstance(trail);
    pool_.release(a);
}

} // namespace glint
