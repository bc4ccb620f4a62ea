// Showing and hiding, fades (visibility over time) and blends (the alpha
// property over time), what they keep scripts waiting for, and the
// animation commands' entry points.
#include "scene/activity.h"
#include "scene/elements/element.h"
#include "scene/elements/element_lists.h"
#include "scene/movies/element_movie.h"
#include "scene/particles/particle_effects.h"
#include "scene/scene.h"
#include "script/script_system.h"

#include <algorithm>
#include <cmath>

namespace glint {

namespace {

// The task whose script runs now; fades and blends report to it.
ScriptTask* currentTask() {
    // Null when the script context holds no task value, so fades and blends started outside a task
    // report to no task.
    const Value& task = script().ctx.task;
    return task.is(ValueType::Task) ? task.as<ScriptTask>() : nullptr;
}

// A new run of a fade or blend continues where a running one stands: the
// same share of the new duration, counted from the other end when the
// direction turns. A finished one starts from its end when the element is
// already where the new one leads.
template <class Record> int32_t continuedProgress(const Record* old, bool oldIn, bool in, int32_t duration,
                                                 bool alreadyThere) {
    if (old && old->progress < old->duration) {
        // Example: an old run at 15 of 60 ticks with a new duration of 100 gives 25, or 75 when
        // the direction turns. The product is taken in 64 bits so that large durations cannot
        // overflow.
        auto progress = static_cast<int32_t>(static_cast<int64_t>(duration) * old->progress / old->duration);
        return oldIn == in ? progress : duration - progress;
    }
    // A missing or finished record starts at the end only when the element already stands where
    // the new run leads, which makes the run finish at once.
    return alreadyThere ? duration : 0;
}

void addActivity(MElement& element, ActivityKind kind, ScriptTask* task) {
    MScene* scene = element.owner();
    // An element without a scene still records its activity, with no scene name.
    sceneActivity().add({scene, kind, scene ? scene->name : nullptr, element.name, task});
}

} // namespace

void MElement::scriptAnimate(int32_t from, int32_t to, float speed, bool effect) {
    // The effect flag becomes the loop argument, so effect animations keep no scene busy; force is
    // always false here.
    animate(from, to, speed, effect, currentTask(), false);
}

void MElement::scriptFade(bool fadeIn, int32_t ticks, bool effect) { startFade(fadeIn, ticks, effect); }

void MElement::scriptBlend(bool blendIn, int32_t ticks, bool effect) { startBlend(blendIn, ticks, effect); }

void MElement::setShown(bool shown) {
    MScene* scene = owner();
    if (shown) {
        flags |= kElementVisible | kElementActive;
        // Images are taken only when the scene currently holds resources and has a holder.
        if (scene && scene->resourcesHeld && scene->holder)
            holdElementResources(*scene->holder, *this);
    } else {
        flags &= ~(kElementVisible | kElementActive);
        // Only what the held bits record is given back, so hiding twice releases nothing twice.
        if (scene && scene->holder && held)
            releaseElementResources(*scene->holder, *this);
        stopMovie(*this);
        stopParticleInstance(*this);
    }
    markTransformDirty();
}

void MElement::startFade(bool fadeIn, int32_t duration, bool noWait) {
    const bool visible = hasFlag(kElementVisible);
    int32_t progress =
        continuedProgress(fade, fade && fade->fadeIn, fadeIn, duration, fadeIn ? visible : !visible);
    if (!fade)
        fade = takeRecord<MFade>();
    *fade = {duration, progress, fadeIn, noWait, currentTask()};
    // A fade-in shows the element at once; the fade itself only scales effectiveAlpha each tick.
    if (fadeIn)
        setShown(true);
    // A zero-duration fade leaves no activity record, so no script waits for it.
    if (!noWait && duration > 0)
        addActivity(*this, ActivityKind::Fade, fade->task);
    if (progress < duration) {
        if (MScene* scene = owner())
            addOnce(scene->fading, this);
    } else {
        // For example, a fade-in on an element that is already visible and has no fade running
        // starts at its end and finishes here.
        finishFade();
    }
}

void MElement::finishFade() {
    // The element hides only when a fade-out ends; a fade-in was already shown at its start.
    if (fade && !fade->fadeIn && !hasFlag(kElementKeepShown))
        setShown(false);
    returnRecord(fade);
    fade = nullptr;
    if (MScene* scene = owner())
        removeFrom(scene->fading, this);
}

void MElement::startBlend(bool blendIn, int32_t duration, bool noWait) {
    // Opaque means alpha is exactly kOpaque; any other alpha counts as not there for a blend-in.
    const bool opaque = alpha == kOpaque;
    int32_t progress =
        continuedProgress(blend, blend && blend->blendIn, blendIn, duration, blendIn ? opaque : !opaque);
    if (!blend)
        blend = takeRecord<MBlend>();
    *blend = {duration, progress, blendIn, noWait, currentTask()};
    if (!noWait && duration > 0)
        addActivity(*this, ActivityKind::Blend, blend->task);
    if (progress < duration) {
        if (MScene* scene = owner())
            addOnce(scene->blending, this);
    } else {
        finishBlend();
    }
}

void MElement::finishBlend() {
    // The end value is set exactly rather than relying on the last computed share.
    if (blend)
        alpha = blend->blendIn ? kOpaque : 0;
    markTransformDirty();
    returnRecord(blend);
    blend = nullptr;
    if (MScene* scene = owner())
        removeFrom(scene->blending, this);
}

void MScene::updateFades(bool clockRuns) {
    // The list is copied because finishFade removes elements from fading during the loop.
    std::vector<MElement*> running = fading;
    for (MElement* element : running) {
        MFade* f = element->fade;
        // Progress stops while the clock is halted, but the opacity scaling below is still applied
        // on every call.
        if (f && clockRuns)
            ++f->progress;
        if (!f || f->progress >= f->duration) {
            element->finishFade();
            continue;
        }
        double share = static_cast<double>(f->progress) / f->duration;
        // Example: a fade-in at 30 of 120 ticks scales effectiveAlpha 1024 to 256; a fade-out at
        // the same point scales it to 768.
        element->effectiveAlpha =
            static_cast<int16_t>(std::round(element->effectiveAlpha * (f->fadeIn ? share : 1 - share)));
    }
}

void MScene::updateBlends() {
    std::vector<MElement*> running = blending;
    for (MElement* element : running) {
        MBlend* b = element->blend;
        // Progress is incremented before the check, so the tick that reaches the duration finishes
        // the blend instead of computing a share.
        if (!b || ++b->progress >= b->duration) {
            element->finishBlend();
            continue;
        }
        double share = static_cast<double>(b->progress) / b->duration;
        // Example: a blend-out at 40 of 160 ticks gives round(1024 × 0.75) = 768.
        double value = std::round(kOpaque * (b->blendIn ? share : 1 - share));
        element->alpha = static_cast<int16_t>(std::clamp(value, 0.0, static_cast<double>(kOpaque)));
        element->markTransformDirty();
    }
}

void MElement::noteActivity(bool clockRuns) {
    // Only fades that are still running and waited for keep a script waiting.
    if (const MFade* f = fade; f && f->progress < f->duration && !f->noWait)
        addActivity(*this, ActivityKind::Fading, f->task);
    if (const MBlend* b = blend; b && b->progress < b->duration && !b->noWait)
        addActivity(*this, ActivityKind::Blending, b->task);
    // Clocks flagged as looping, halted clocks and non-negative times report nothing.
    if (timeControl && !hasFlag(kElementClockLoops) && clockRuns && time < 0)
        addActivity(*this, ActivityKind::Animating, timeControl->task);
}

} // namespace glint
