// The JSON form of a scene file: elements (with their keys, keyframes,
// polygons and children) and groups.
#pragma once

#include <cstddef>
#include <string>

namespace glint {

class MScene;
struct SceneLoadContext;

// Adds the elements and groups of text (size bytes), read from the file
// path, to scene. A text that is not valid JSON adds nothing; the log and
// the trace say where it breaks.
void parseJsonScene(MScene& scene, const SceneLoadContext& context, const char* text, size_t size,
                    const std::string& path);

} // namespace glint
