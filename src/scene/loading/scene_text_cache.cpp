/*
 * Serves each scene name's content text from one record and reads the file only on the first
 * request. An unknown name or failed read still leaves a record, so it is not tried again until
 * release. Records sit behind unique pointers, so a returned reference stays valid as later
 * records are added.
 */
#include "scene_text_cache.h"

#include <string>

#include "engine/resources/resource.h"
#include "engine/system/log.h"
#include "resource/files/text_file.h"
#include "scene/scene_registry.h"

namespace glint {

namespace {

void readContent(const MScene& scene, const char* extension, SceneText& record) {
    std::string path = std::string(scene.folder->text) + "/_" + scene.baseName->text + "." + extension;
    MTextFile file;
    if (!file.loadText(resolveDataPath(path.c_str()))) return;
    record.size = file.size();
    record.text = file.release();
    record.path = std::move(path);
}

} // namespace

const SceneText& SceneTextCache::text(const MSceneRegistry& registry, const char* extension, Symbol* name) {
    // Lookup is a linear scan by symbol pointer.
    for (const auto& record : records_)
        if (record->name == name) return *record;
    auto record = std::make_unique<SceneText>();
    record->name = name;
    if (const MScene* scene = registry.find(name))
        readContent(*scene, extension, *record);
    else
        debugTrace("ERROR: Scene '%s' does not exist!", name ? name->text : "");
    records_.push_back(std::move(record));
    return *records_.back();
}

} // namespace glint
