/*
 * Registers each scene's two atlas files in registry order, the static one first and then the
 * dynamic one. The page texture extension is chosen from the atlas configuration according to the
 * scene's folder and whether the atlas is dynamic.
 */
#include "resource/images/atlas.h"
#include "resource/resource_manager.h"
#include "scene_registry.h"

#include <string>

namespace glint {

namespace {

void loadSceneAtlas(const SceneContext& context, const MScene& scene, bool dynamic) {
    const char* folder = scene.folder->text;
    std::string file = std::string(folder) + "/_" + scene.baseName->text + (dynamic ? "_dynamic.atlas" : ".atlas");
    std::string extension =
        atlasPageExtension(context.game.atlasConfig, folder, dynamic, context.game.settings.atlasTexturesExt);
    loadAtlas(context.resources, file.c_str(), folder, extension.c_str(), dynamic);
}

} // namespace

void MSceneRegistry::loadAtlases(const SceneContext& context) {
    for (const MScene* scene : scenes_) {
        // A scene without a folder or base name can form no path, so it is skipped.
        if (!scene->folder || !scene->baseName)
            continue;
        loadSceneAtlas(context, *scene, false);
        loadSceneAtlas(context, *scene, true);
    }
}

} // namespace glint
