/*
 * Keeps one activity list shared by the program, built on first use, and tells whether any record
 * names a given scene.
 */
#include "activity.h"

namespace glint {

bool ActivityList::busy(const MScene* scene) const {
    for (const ActivityRecord& record : records_) {
        if (record.scene == scene)
            return true;
    }
    return false;
}

ActivityList& sceneActivity() {
    static ActivityList list;
    return list;
}

} // namespace glint
