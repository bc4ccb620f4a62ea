/*
 * Keeps one scene engine state for the whole process, created on the first call to
 * sceneEngineState. readSceneConfiguration fills its taken offsets and default orientation from
 * the game configuration.
 */
#include "scene_engine_state.h"

#include "resource/config/configuration.h"
#include "script/symbols/symbol.h"

namespace glint {

SceneEngineState& sceneEngineState() {
    static SceneEngineState state;
    return state;
}

void readSceneConfiguration(SceneEngineState& state, const MConfiguration& gameConfig) {
    state.takenOffsetX = gameConfig.getFloat(sym::taken_offset_x(), 0);
    state.takenOffsetY = gameConfig.getFloat(sym::taken_offset_y(), 0);
    state.takenOffsetZ = gameConfig.getFloat(sym::taken_offset_z(), 10000);
    state.defaultOrientation = gameConfig.getInt(sym::BuildDefaultOrientation(), 3);
}

} // namespace glint
