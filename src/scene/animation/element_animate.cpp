// An element's clock: started by animate, advanced every tick while its
// scene's clock runs, and turned into channel values by the tracks.
#include "scene/activity.h"
#include "element_animate.h"
#include "scene/elements/element.h"
#include "scene/elements/element_lists.h"
#include "scene/scene.h"

#include <cmath>

namespace glint {

namespace {

constexpr int kChannelOpacity = kChannelAlpha;

// A clock at time 0 is needed only when the visual has a loop length or the image has more than
// one frame.
bool visualLoops(const MElement& element) {
    return (element.visual && element.visual->loopTime > 0) || element.imageAnimates();
}

// The element stays in its scene's animated list; updateAnimation removes it when advanceClock
// reports the end.
void endControl(MElement& element) {
    returnRecord(element.timeControl);
    element.timeControl = nullptr;
    element.flags &= ~kElementTimeRunning;
}

// lo and hi around v, as the binary search over the key times finds them.
void keysAround(const MKeyTrack& track, float v, int& lo, int& hi) {
    // Ends with hi = lo + 1 and times[lo] <= v < times[hi] for v inside the keys; example times 0,
    // 10, 20 and v 15: mid 1 gives lo 1, hi 2.
    lo = 0;
    hi = track.count() - 1;
    while (lo < hi - 1) {
        int mid = (lo + hi) / 2;
        if (static_cast<float>(track.times[mid]) > v)
            hi = mid;
        else
            lo = mid;
    }
}

} // namespace

bool MElement::imageAnimates() const {
    const MElement* source = imageSource ? imageSource : this;
    return source->visual && source->visual->image.frameCount() > 1;
}

float trackValue(const MKeyTrack& track, int channel, float time) {
    const int count = track.count();
    if (count == 0)
        return 0;
    if (count == 1)
        return track.values[0];
    float v = time;
    if (v < static_cast<float>(track.times[0]))
        return track.values[0];
    const float last = static_cast<float>(track.times[count - 1]);
    // Past the last key, time wraps by the last key time: example last 40, time 100 gives 100 - 2
    // * 40 = 20. A last key at or below 0 holds the last value, which also avoids dividing by
    // zero.
    if (v > last) {
        if (last <= 0)
            return track.values[count - 1];
        v -= std::trunc(v / last) * last;
    }
    int lo = 0, hi = 0;
    keysAround(track, v, lo, hi);
    if (lo == hi)
        return track.values[hi];
    // After wrapping, v can lie before a first key later than 0; the first value is held, not
    // extrapolated.
    if (lo == 0 && v < static_cast<float>(track.times[0]))
        return track.values[0];
    float a = track.values[lo], b = track.values[hi];
    const float t0 = static_cast<float>(track.times[lo]), t1 = static_cast<float>(track.times[hi]);
    // Opacity keys at most 10 apart that change by 1 or more jump: example 0 at 5 and 255 at 10
    // give 0 at time 7 and 255 at time 10.
    if (channel == kChannelOpacity && t1 - t0 <= 10 && std::fabs(b - a) >= 1)
        return v < t1 ? a : b;
    // Example a 10, b 350: the difference 340 gives a turn of 360 * (floor(160 / 360) + 1) = 360,
    // so a becomes 370 and the angle moves 20 degrees to 350.
    if (channel == kChannelAngle && std::fabs(b - a) > 180) {
        float turn = 360 * (std::floor((std::fabs(b - a) - 180) / 360) + 1);
        (a < b ? a : b) += turn;
    }
    return a + (b - a) * (v - t0) / (t1 - t0);
}

void MElement::animate(int32_t from, int32_t to, float speed, bool loop, ScriptTask* task, bool force) {
    time = previousTime = static_cast<float>(from);
    const bool fromNegative = from < 0;
    // A positive from or to counts as 0: from 30 to 60 becomes 0 to 0, which runs only when the
    // visual loops or force is set, while time still starts at 30.
    from = std::min(from, 0);
    to = std::min(to, 0);
    const bool needed = from != to || (from == 0 && to == 0 && visualLoops(*this)) || force;
    if (needed) {
        if (!timeControl)
            timeControl = takeRecord<MTimeControl>();
        *timeControl = {from, to, std::max(speed, kMinTimeControlSpeed), task};
        if (loop)
            flags |= kElementClockLoops;
        else
            flags &= ~kElementClockLoops;
        // Only a one-shot run from a negative start is added to the scene activity, with the
        // scene, its name, the element's name and the task.
        if (!loop && fromNegative && from != to)
            sceneActivity().add({owner(), ActivityKind::Animate, owner() ? owner()->name : nullptr, name, task});
    } else {
        // Even here the element joins the animated list with its running bit set; the next running
        // tick finds no record, returns false and removes it.
        returnRecord(timeControl);
        timeControl = nullptr;
    }
    if (MScene* home = owner())
        addOnce(home->animated, this);
    flags |= kElementTimeRunning;
}

bool MElement::advanceClock() {
    previousTime = time;
    if (!timeControl)
        return false;
    MTimeControl& c = *timeControl;
    const float to = static_cast<float>(c.to);
    bool ended = false;
    // Counts down when from exceeds to and stops exactly at to.
    if (c.from > c.to) {
        time -= c.speed;
        if (time <= to) {
            time = to;
            ended = true;
        }
    } else {
        time += c.speed;
        if (time >= to) {
            // Example from -50 to 0 at speed 10: time reaches 0 after five ticks; an end below 0
            // stops there, while an end at 0 runs on past it when the visual or image loops,
            // trackValue then wrapping the time.
            if (to < -0.001f) {
                time = to;
                ended = true;
            } else if ((!visual || visual->loopTime == 0) && !imageAnimates()) {
                time = 0; // nothing loops: an open-ended run stops at once
                ended = true;
            }
        }
    }
    if (ended)
        endControl(*this);
    // False tells updateAnimation to drop the element from its list.
    return !ended;
}

void MElement::evaluateTracks(float halfWidth, float halfHeight) {
    if (!visual || !visual->tracks)
        return;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const MKeyTrack& track = (*visual->tracks)[static_cast<size_t>(channel)];
        if (track.count() == 0)
            continue;
        // Locked channels keep their current value; every other channel with keys overwrites it
        // and marks the transform dirty.
        if (((channel == kChannelX || channel == kChannelY) && hasFlag(kElementPositionLocked)) ||
            (channel == kChannelZ && hasFlag(kElementDepthLocked)) ||
            (channel == kChannelAngle && hasFlag(kElementAngleLocked)))
            continue;
        markTransformDirty();
        float value = trackValue(track, channel, time);
        // Only a root element gets the half width and half height added to its X and Y values.
        if (!parent && channel == kChannelX)
            value += halfWidth;
        else if (!parent && channel == kChannelY)
            value += halfHeight;
        channels[channel] = value;
    }
}

void MScene::updateAnimation(bool clockRuns, float halfWidth, float halfHeight) {
    // A copy: an element that stops leaves the list while it is walked.
    std::vector<MElement*> running = animated;
    for (MElement* element : running) {
        // With clockRuns false no clock moves and no element leaves, but tracks are still
        // evaluated at the current time.
        if (clockRuns && !element->advanceClock()) {
            removeFrom(animated, element);
            element->flags &= ~kElementTimeRunning;
        }
        element->evaluateTracks(halfWidth, halfHeight);
    }
}

} // namespace glint
