/*
 * Loads script text and keeps each named source once. loadScriptFile reads through a hook
 * installed by setScriptFileHook when one is set, and otherwise from the game's data files.
 * ScriptSourceList::find returns a source already added under that name. If there is none, it
 * tries the scene folder and then two interface script folders, and adds the first file that
 * loads. Each added source owns a NUL-terminated copy of its text, and its position is its index
 * in the list.
 */
#include "script_source.h"

#include <cstring>

#include "engine/resources/resource.h"
#include "resource/files/text_file.h"

namespace glint {

namespace {
ScriptFileHook fileHook = nullptr;

void dropByteOrderMark(std::string& text) {
    // Only text that a hook supplies passes through here; loadGameScriptFile returns the file's
    // bytes as MTextFile gives them.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.erase(0, 3);
}
} // namespace

void setScriptFileHook(ScriptFileHook hook) { fileHook = hook; }

bool loadScriptFile(const std::string& path, std::string& text) {
    if (fileHook) {
        // A failing hook ends the load, so the game's data files are not tried as a fallback.
        if (!fileHook(path, text)) return false;
        dropByteOrderMark(text);
        return true;
    }
    return loadGameScriptFile(path, text);
}

bool loadGameScriptFile(const std::string& path, std::string& text) {
    MTextFile file;
    if (!file.loadText(resolveDataPath(path.c_str()))) return false;
    text.assign(file.data(), static_cast<size_t>(file.size()));
    return true;
}

ScriptSource* ScriptSourceList::add(Symbol* name, const char* text, size_t length, const std::string& path) {
    auto source = std::make_unique<ScriptSource>();
    source->name = name;
    source->path = path;
    source->position = static_cast<int32_t>(sources_.size());
    source->length = static_cast<int32_t>(length);
    source->text = std::make_unique<char[]>(length + 1);
    std::memcpy(source->text.get(), text, length);
    source->text[length] = 0;
    sources_.push_back(std::move(source));
    return sources_.back().get();
}

ScriptSource* ScriptSourceList::loaded(Symbol* name) const {
    for (auto& source : sources_)
        if (source->name == name) return source.get();
    return nullptr;
}

ScriptSource* ScriptSourceList::find(Symbol* name, const char* folder) {
    if (ScriptSource* source = loaded(name)) return source;
    // For example, the name "hall" with the folder "scenes/hall" tries "scenes/hall/hall.script"
    // first, then the same file name in the two interface folders.
    const std::string file = std::string(name->text) + ".script";
    const std::string candidates[] = {
        folder && *folder ? std::string(folder) + "/" + file : std::string(), // a scene without folder has none
        "data/_interface/_scripts/" + file,
        "tools/data/_interface/_scripts/" + file,
    };
    std::string text;
    for (const std::string& path : candidates) {
        if (path.empty() || !loadScriptFile(path, text)) continue;
        return add(name, text.data(), text.size(), path);
    }
    return nullptr;
}

} // namespace glint
