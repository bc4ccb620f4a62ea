// The layer stack as the tick and the drawing walk it, and what is
// published about it once per tick: the waiting state and the active scene.
#include "navigation.h"

#include "navigation_steps.h"
#include "scene/activity.h"
#include "scene/scene.h"

namespace glint {

namespace {

void addIf(std::vector<MScene*>& list, MScene* scene, bool condition = true) {
    if (scene && condition)
        list.push_back(scene);
}

// Non-numeric values count as not passive.
bool passive(const MScene& scene) {
    const Value& value = scene.cells.isPassiveScene;
    return value.isNumber() && value.number > 0.5;
}

} // namespace

// "No_hud" above the limit hides the HUD (0.5) or the over-HUD (1.5).
bool MNavigation::hudAllowed(float limit) const {
    // For example no_hud 1 hides the HUD (1 is not below 0.5) but allows the over-HUD (1 is below
    // 1.5); a non-numeric no_hud allows both.
    if (!playScene)
        return false;
    const Value& noHud = playScene->cells.noHud;
    return !noHud.isNumber() || noHud.number < limit;
}

// Turns the activity records gathered since the last call into waiting and hold, then clears them
// and adds records for transitions still under way, so the next call starts with those counted.
void MNavigation::publish() {
    ActivityList& activity = sceneActivity();
    const size_t count = activity.records().size();
    waiting = count > 0;
    waitingValue = Value::fromNumber(waiting ? 1 : 0);
    // A goto does not wait for its own record: its fade starts at once.
    size_t others = 0;
    for (const ActivityRecord& record : activity.records())
        others += record.kind != ActivityKind::Goto;
    // For example, with one record added at the last publication and two non-goto records now,
    // hold is set; a busy play scene sets it too.
    hold = others > countAtPublication_ || (playScene && host_.sceneIsBusy(playScene));
    activity.clear();
    if (transitionState != kTransitionNone)
        activity.add({nullptr, ActivityKind::TransitionPlayScene, playScene ? playScene->name : nullptr, nullptr,
                      nullptr});
    // The baseline counts only the play-scene transition record; the slot records added after this
    // line are not part of it.
    countAtPublication_ = activity.records().size();
    auto transitionOf = [&activity](const LayerSlot& slot, ActivityKind kind) {
        // Each slot that is not idle adds one record; zoom slots and sub-scenes both report
        // TransitionOpenedZz.
        if (!slot.idle())
            activity.add({nullptr, kind, slot.scene ? slot.scene->name : nullptr, nullptr, nullptr});
    };
    if (playScene)
        transitionOf(playScene->zoomSlot, ActivityKind::TransitionOpenedZz);
    if (LayerSlot* slot = itemSlot())
        transitionOf(*slot, ActivityKind::TransitionOpenedItem);
    for (const LayerSlot& slot : subSlots)
        transitionOf(slot, ActivityKind::TransitionOpenedZz);

    // Later assignments override earlier ones: the highest showing sub-scene, passive or not,
    // wins, then the item scene, then the zoom zone, then the play scene.
    activeScene = playScene;
    if (playScene && playScene->zoomSlot.shows())
        activeScene = playScene->zoomSlot.scene;
    if (LayerSlot* slot = itemSlot(); slot && slot->shows())
        activeScene = slot->scene;
    for (const LayerSlot& slot : subSlots)
        if (slot.shows())
            activeScene = slot.scene;
    activeSceneValue = sceneValue(activeScene);
}

// The bottom of every walk: the game scene, the play scene, its zoom zone
// and its item scene.
void MNavigation::addPlayLayers(std::vector<MScene*>& list) const {
    addIf(list, game);
    addIf(list, playScene);
    if (playScene)
        addIf(list, playScene->zoomSlot.scene);
    const LayerSlot* item = itemSlot();
    addIf(list, item ? item->scene : nullptr);
}

// Ignores no_hud, unlike the other walks; the inventory sits below sub-scene 0 and overHud above
// it.
std::vector<MScene*> MNavigation::pointerScenes() const {
    std::vector<MScene*> list;
    addPlayLayers(list);
    addIf(list, hud);
    addIf(list, inventory);
    addIf(list, subSlots[0].scene);
    addIf(list, overHud);
    for (int layer = 1; layer < kSubSceneSlots; ++layer)
        addIf(list, subSlots[layer].scene);
    addIf(list, overlay);
    addIf(list, pauseOverlay);
    return list;
}

std::vector<MScene*> MNavigation::updateScenes(bool active) const {
    std::vector<MScene*> list;
    // An inactive game updates only the pause overlay.
    if (active) {
        addPlayLayers(list);
        addIf(list, hud, hudAllowed(0.5f));
        addIf(list, subSlots[0].scene);
        addIf(list, overHud, hudAllowed(1.5f));
        for (int layer = 1; layer < kSubSceneSlots; ++layer)
            addIf(list, subSlots[layer].scene);
        addIf(list, overlay);
    }
    addIf(list, pauseOverlay);
    return list;
}

// The play scene, replaced by its open zoom zone and item scene, then by
// the highest sub-scene that is not passive (its slot in focusSlot, else -1).
MScene* MNavigation::focusScene(int* focusSlot) const {
    MScene* focus = playScene;
    if (playScene && playScene->zoomSlot.shows())
        focus = playScene->zoomSlot.scene;
    const LayerSlot* item = itemSlot();
    if (item && item->shows())
        focus = item->scene;
    *focusSlot = -1;
    // Scanning downward stops at the first showing sub-scene that is not passive; passive
    // sub-scenes never take focus.
    for (int layer = kSubSceneSlots - 1; layer >= 0; --layer) {
        if (subSlots[layer].shows() && !passive(*subSlots[layer].scene)) {
            focus = subSlots[layer].scene;
            *focusSlot = layer;
            break;
        }
    }
    return focus;
}

// The HUD and inventory run only when no sub-scene has focus, and overHud also when sub-scene 0
// has it (k < 1); passive sub-scenes always run.
std::vector<MScene*> MNavigation::scriptScenes() const {
    int k = -1;
    MScene* focus = focusScene(&k);
    std::vector<MScene*> list;
    addIf(list, game);
    addIf(list, playScene, playScene == focus);
    if (playScene)
        addIf(list, playScene->zoomSlot.scene, playScene->zoomSlot.scene == focus);
    const LayerSlot* item = itemSlot();
    addIf(list, item ? item->scene : nullptr, item && item->scene == focus);
    addIf(list, inventory, hudAllowed(0.5f) && k == -1);
    addIf(list, hud, hudAllowed(0.5f) && k == -1);
    auto subScene = [&](int layer) {
        MScene* scene = subSlots[layer].scene;
        addIf(list, scene, scene && (scene == focus || passive(*scene)));
    };
    subScene(0);
    addIf(list, overHud, hudAllowed(1.5f) && k < 1);
    for (int layer = 1; layer < kSubSceneSlots; ++layer)
        subScene(layer);
    addIf(list, overlay);
    addIf(list, pauseOverlay);
    return list;
}

void MNavigation::drawLayers() {
    struct Layer {
        MScene* scene;
        float opacity, darkness;
    };
    std::vector<Layer> layers;
    // For example zoomAlpha 0.4 at visibility 0.5 gives opacity 0.7, and darkness is
    // backgroundBlacknessAlpha scaled by visibility.
    auto addSlot = [&layers](const LayerSlot& slot) {
        if (!slot.shows() || slot.visibility <= 0)
            return;
        const SceneCells& cells = slot.scene->cells;
        float alpha = cells.zoomAlpha.isNumber() ? static_cast<float>(cells.zoomAlpha.number) : 0;
        float blackness = cells.backgroundBlacknessAlpha.isNumber()
                              ? static_cast<float>(cells.backgroundBlacknessAlpha.number)
                              : 0;
        layers.push_back({slot.scene, alpha + (1 - alpha) * slot.visibility, slot.visibility * blackness});
    };
    if (playScene) {
        layers.push_back({playScene, 1, 0});
        addSlot(playScene->zoomSlot);
    }
    if (LayerSlot* item = itemSlot())
        addSlot(*item);
    if (hud && hudAllowed(0.5f))
        layers.push_back({hud, 1, 0});
    addSlot(subSlots[0]);
    // Unlike hud, overHud is drawn whatever no_hud says.
    if (overHud)
        layers.push_back({overHud, 1, 0});
    for (int layer = 1; layer < kSubSceneSlots; ++layer)
        addSlot(subSlots[layer]);
    if (overlay)
        layers.push_back({overlay, 1, 0});

    // Every layer is collected, but drawing starts at the last one with a non-negative
    // firstDrawIndex; if there is none, all draw from index 0.
    size_t first = 0;
    for (size_t i = 0; i < layers.size(); ++i) {
        layers[i].scene->collectLayer(layers[i].opacity, layers[i].darkness);
        if (layers[i].scene->firstDrawIndex >= 0)
            first = i;
    }
    for (size_t i = first; i < layers.size(); ++i)
        layers[i].scene->draw();
}

} // namespace glint
