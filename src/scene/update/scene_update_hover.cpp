// Hover links: a highlight that fades in over ten ticks while the pointer
// is on its element, and the element's growth towards its hover scale.
#include <algorithm>

#include "scene/elements/element.h"
#include "scene/scene.h"
#include "scene_update.h"
#include "script/values/value.h"

namespace glint {

namespace {

// The level moves by 0.1 per tick, so a full fade in or out takes ten ticks.
constexpr float kLevelStep = 0.1f;
// Levels at or below kNoLevel count as faded. Hover scales at or below kNoGrowth count as no
// growth, so addHoverLink skips a link that would have neither growth nor a highlight.
constexpr float kNoLevel = 0.01f;
constexpr float kNoGrowth = 0.01f;

// Multiplies the highlight's computed opacity by the level; for example, 1024 at level 0.3 gives
// 307.
int16_t fadedOpacity(int16_t opacity, float level) {
    int64_t faded = roundToInteger(opacity * static_cast<double>(level));
    return static_cast<int16_t>(std::clamp<int64_t>(faded, -32767, 32767));
}

// True when the link has faded out after being deactivated.
bool stepLink(MHoverLink& link, const ScriptElement* target) {
    // Only an active link whose visible element is the pointer target rises; every other link
    // falls.
    bool hovered = link.active && link.element->hasFlag(kElementVisible) && link.element == target;
    link.level = hovered ? std::min(1.0f, link.level + kLevelStep) : std::max(0.0f, link.level - kLevelStep);
    if (link.highlight)
        link.highlight->effectiveAlpha = fadedOpacity(link.highlight->effectiveAlpha, link.level);
    // A faded link is removed only once it is inactive; an active one stays at level 0 without
    // growth until the pointer returns.
    if (link.level <= kNoLevel)
        return !link.active;
    if (link.hoverScale > kNoGrowth) {
        // Growth runs from 1 to hoverScale with the level; for example, hoverScale 1.2 at level
        // 0.5 gives 1.1.
        float factor = (link.hoverScale - 1) * link.level + 1;
        link.element->absScaleX *= factor;
        link.element->absScaleY *= factor;
    }
    return false;
}

} // namespace

// Before the transforms, so that children grow with their element.
void updateHoverLinks(MScene& scene) {
    const ScriptElement* target = pointerTarget();
    std::vector<MHoverLink*>& links = scene.hoverLinks;
    for (size_t i = 0; i < links.size();) {
        // A removed link is replaced by the last one, so order is not kept and i stays put to
        // examine the moved link.
        if (!stepLink(*links[i], target)) {
            ++i;
            continue;
        }
        returnRecord(links[i]);
        links[i] = links.back();
        links.pop_back();
    }
}

void MScene::addHoverLink(MElement* element, MElement* highlight, float hoverScale) {
    if (!element)
        return;
    // Earlier links of the same element are deactivated and fade out on their own while the new
    // one takes over.
    for (MHoverLink* link : hoverLinks)
        if (link->element == element)
            link->active = false;
    // With neither a highlight nor growth, the call only deactivates the earlier links.
    if (!highlight && hoverScale <= kNoGrowth)
        return;
    MHoverLink* link = takeRecord<MHoverLink>();
    link->element = element;
    link->highlight = highlight;
    link->hoverScale = hoverScale;
    hoverLinks.push_back(link);
}

void dropHoverLinks(MScene& scene, const MElement& element) {
    // Matching links, where the element is either end, go back to the pool inside the predicate,
    // before erase drops their pointers.
    auto named = [&element](MHoverLink* link) {
        if (link->element != &element && link->highlight != &element)
            return false;
        returnRecord(link);
        return true;
    };
    auto& links = scene.hoverLinks;
    links.erase(std::remove_if(links.begin(), links.end(), named), links.end());
}

void releaseHoverLinks(MScene& scene) {
    for (MHoverLink* link : scene.hoverLinks) returnRecord(link);
    scene.hoverLinks.clear();
}

} // namespace glint
