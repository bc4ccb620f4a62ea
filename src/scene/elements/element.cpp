/*
 * Basic element state: the owner scene, parent changes that break loops, and transform-dirty
 * marking that also flags the owning scene. Offset and scale records exist only while a component
 * differs from its default. The code also manages membership in the typing and animated lists and
 * returns pooled records. Each setter ends by marking the transform dirty.
 */
#include "element.h"
#include "element_lists.h"
#include "scene/particles/particle_effects.h"

#include <algorithm>

#include "scene/scene.h"

namespace glint {

namespace {

// Any axis other than 0 or 1 selects the last field.
float& offsetField(MElementOffset& offset, int axis) { return axis == 0 ? offset.x : axis == 1 ? offset.y : offset.z; }
float& scaleField(MElementScale& scale, int axis) { return axis == 0 ? scale.uniform : axis == 1 ? scale.x : scale.y; }

} // namespace

MScene* MElement::owner() const { return static_cast<MScene*>(scene); }

void MElement::setParent(MElement* newParent) {
    if (newParent == parent)
        return;
    flags |= kElementParentChanged;
    parent = newParent;
    // Example: if B's parent is A and A's parent is set to B, the walk finds B and detaches B.
    for (MElement* above = newParent; above; above = above->parent) {
        if (above->parent == this) {
            above->parent = nullptr;
            above->flags |= kElementParentChanged;
            above->markTransformDirty();
            break;
        }
    }
    markTransformDirty();
    if (MScene* home = owner())
        home->drawOrderDirty = home->hierarchyDirty = true;
}

void MElement::markTransformDirty() {
    transformDirty = 1;
    if (MScene* home = owner())
        home->transformsDirty = true;
}

bool MElement::isClickable() const { return hasFlag(kElementVisible) && hasFlag(kElementActive); }

float MElement::offsetComponent(int axis) const { return offset ? offsetField(*offset, axis) : 0.0f; }

void MElement::setOffsetComponent(int axis, float value) {
    if (!offset) {
        // Writing the default value to an element without a record allocates nothing.
        if (value == 0)
            return;
        offset = takeRecord<MElementOffset>();
    }
    offsetField(*offset, axis) = value;
    // The record goes back to its pool once every component is zero again.
    if (offset->isZero()) {
        returnRecord(offset);
        offset = nullptr;
    }
    markTransformDirty();
}

float MElement::scaleComponent(int axis) const { return scale ? scaleField(*scale, axis) : 1.0f; }

void MElement::setScaleComponent(int axis, float value) {
    if (!scale) {
        if (value == 1)
            return;
        scale = takeRecord<MElementScale>();
    }
    scaleField(*scale, axis) = value;
    if (scale->isOne()) {
        returnRecord(scale);
        scale = nullptr;
    }
    markTransformDirty();
}

void MElement::setCharsCount(float count) {
    charsCount = count;
    MScene* home = owner();
    if (!home)
        return;
    // A positive count joins the typing list; zero or a negative count leaves it.
    if (count > 0)
        addOnce(home->typing, this);
    else
        removeFrom(home->typing, this);
}

void MElement::setAnimSpeed(float speed) {
    // Speeds below kMinTimeControlSpeed are raised to it.
    speed = std::max(speed, kMinTimeControlSpeed);
    if (timeControl) {
        timeControl->speed = speed;
        return;
    }
    timeControl = takeRecord<MTimeControl>();
    timeControl->speed = speed;
    // A newly created time control starts running and joins the animated list; an existing one
    // only changes speed.
    flags |= kElementTimeRunning;
    if (MScene* home = owner())
        addOnce(home->animated, this);
}

void MElement::dropRecords() {
    releaseParticleInstance(*this);
    returnRecord(offset);
    returnRecord(scale);
    returnRecord(sizeOverride);
    returnRecord(timeControl);
    returnRecord(fade);
    returnRecord(blend);
    offset = nullptr;
    scale = nullptr;
    sizeOverride = nullptr;
    timeControl = nullptr;
    fade = nullptr;
    blend = nullptr;
    picture.reset();
}

MElement* elementOf(const Value& value) {
    // A null pointer or a value of any other type gives null.
    return value.is(ValueType::Element) && value.pointer ? dynamic_cast<MElement*>(value.as<ScriptElement>()) : nullptr;
}

} // namespace glint
