/*
 * Holds one engine-wide set of pools, created on first use, for groups, visuals, static elements
 * and dynamic elements. Static elements go straight back to their pool. Dynamic ones are destroyed
 * and rebuilt in place as fresh elements, then parked on a retired list that takeElement(true)
 * drains before the dynamic pool creates new ones. Visuals count their users, and the last unshare
 * releases them.
 */
#include "element_pool.h"

#include <new>
#include <vector>

#include "element.h"
#include "group.h"
#include "script/heap/pool.h"

namespace glint {

namespace {

struct ElementPools {
    ObjectPool<MGroup, 256> groups;
    ObjectPool<MElementVisual, 256> visuals;
    ObjectPool<MElement, 1024> staticElements;
    ObjectPool<MElement, 256> dynamicElements;
    std::vector<MElement*> retired; // deleted dynamic elements, ready for reuse
};

ElementPools& pools() {
    static ElementPools all;
    return all;
}

// Back to a fresh, detached element in the same storage.
void renew(MElement* element) {
    element->~MElement();
    new (element) MElement();
}

} // namespace

MElement* takeElement(bool dynamic) {
    ElementPools& all = pools();
    if (!dynamic)
        return all.staticElements.create();
    if (all.retired.empty())
        return all.dynamicElements.create();
    // The retired list works as a stack, so the element deleted most recently is handed out first.
    MElement* element = all.retired.back();
    all.retired.pop_back();
    return element;
}

void giveBackElement(MElement* element, bool dynamic) {
    if (!element)
        return;
    // Records and the visual share go back before either branch, so a static element also gives up
    // its pooled records and its count on the visual.
    element->dropRecords();
    unshareVisual(element->visual);
    element->visual = nullptr;
    if (!dynamic) {
        pools().staticElements.release(element);
        return;
    }
    renew(element);
    pools().retired.push_back(element);
}

MElementVisual* takeVisual() { return pools().visuals.create(); }

void shareVisual(MElementVisual* visual) {
    if (visual)
        ++visual->users;
}

void unshareVisual(MElementVisual* visual) {
    if (visual && --visual->users <= 0)
        pools().visuals.release(visual);
}

MGroup* takeGroup() { return pools().groups.create(); }

void giveBackGroup(MGroup* group) {
    if (group)
        pools().groups.release(group);
}

} // namespace glint
