#include "scene_json.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/system/log.h"
#include "resource/resource_manager.h"
#include "scene/elements/element.h"
#include "scene/elements/group.h"
#include "scene/scene.h"
#include "scene_element_keys.h"
#include "scene/loading/scene_loader.h"
#include "script/symbols/symbol.h"

namespace glint {

namespace {

using Json = rapidjson::Value;

// Children nest through the "C" key; deeper trees are cut off rather than
// exhausting the stack.
constexpr int kMaxElementDepth = 256;

bool validNameChar(char c) {
    return c == '/' || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A key written twice in one element applies the value of its first
// occurrence each time. Only the keys the reader knows are asked for: each
// has one or two characters, which make its code, and there are fewer of
// them than the list holds, so an element with any number of keys is read
// in linear time and without allocating or clearing memory.
class FirstValues {
public:
    const Json& of(const Json::Member& member) {
        const auto* name = reinterpret_cast<const uint8_t*>(member.name.GetString());
        const uint16_t second = member.name.GetStringLength() > 1 ? name[1] : 0;
        const uint16_t code = static_cast<uint16_t>(name[0] | second << 8);
        for (size_t i = 0; i < count_; ++i)
            if (codes_[i] == code)
                return *values_[i];
        if (count_ < kCapacity) {
            codes_[count_] = code;
            values_[count_++] = &member.value;
        }
        return member.value;
    }

private:
    static constexpr size_t kCapacity = 32;
    uint16_t codes_[kCapacity];
    const Json* values_[kCapacity];
    size_t count_ = 0;
};

// The lines of quoted names, for reports (the document keeps no places).
// The reader visits the document in the order of the file, so each search
// goes on from the name found last: however many reports a file gives,
// the text is read about once.
class PlaceFinder {
public:
    explicit PlaceFinder(std::string_view text) : text_(text) {}

    int lineOf(std::string_view name) {
        const std::string quoted = "\"" + std::string(name) + "\"";
        size_t at = text_.find(quoted, offset_);
        if (at == std::string_view::npos) {
            // Behind the last one (a parent's name after its children).
            at = text_.find(quoted);
            if (at == std::string_view::npos)
                return line_;
            offset_ = 0;
            line_ = 1;
        }
        line_ += static_cast<int>(std::count(text_.begin() + static_cast<long>(offset_),
                                             text_.begin() + static_cast<long>(at), '\n'));
        offset_ = at;
        return line_;
    }

private:
    std::string_view text_;
    size_t offset_ = 0;
    int line_ = 1;
};

class JsonSceneReader {
public:
    JsonSceneReader(MScene& scene, const SceneLoadContext& context, std::string_view text, const std::string& path)
        : scene_(scene), context_(context), text_(text), path_(path), firstElement_(scene.elements.size()) {
        std::string_view suffix = context.languageSuffix;
        language_ = suffix.starts_with('_') ? suffix.substr(1) : suffix;
    }

    void readElements(const Json& object, MElement* parent, int depth) {
        if (!object.IsObject())
            return;
        if (depth > kMaxElementDepth) {
            debugTraceAt(path_.c_str(), 1, "ERROR: Elements nested too deeply in scene %s", scene_.name->text);
            return;
        }
        for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m)
            readElement(std::string_view(m->name.GetString(), m->name.GetStringLength()), m->value, parent, depth);
    }

    void readGroups(const Json& object) {
        if (!object.IsObject())
            return;
        indexNames();
        for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m) {
            Symbol* name = intern(std::string_view(m->name.GetString(), m->name.GetStringLength()));
            MGroup* group = scene_.findGroup(name);
            if (!group)
                group = scene_.createGroup(name);
            if (!m->value.IsArray())
                continue;
            for (const Json& member : m->value.GetArray()) {
                if (!member.IsString())
                    continue;
                std::string_view memberName(member.GetString(), member.GetStringLength());
                if (MElement* element = byName(memberName))
                    group->elements.push_back(element);
                else
                    missingMember(name, memberName);
            }
        }
    }

    // Another language's element is no member in this one.
    void missingMember(const Symbol* group, std::string_view member) {
        if (!traceWanted() || hasLanguageVariant(member))
            return;
        std::string written(member);
        debugTraceAt(path_.c_str(), places_.lineOf(member),
                     "WARNING: group %s of scene %s lists %s, which is no element of it", group->text,
                     scene_.name->text, written.c_str());
    }

    void unknownMember(std::string_view member) {
        if (!traceWanted())
            return;
        std::string written(member);
        debugTraceAt(path_.c_str(), places_.lineOf(member),
                     "WARNING: unknown member \"%s\" of scene %s is ignored (a scene file holds \"elements\" and "
                     "\"groups\")",
                     written.c_str(), scene_.name->text);
    }

private:
    // The element's name proper, or null when this file's element is not
    // created: another language's, or an invalid name.
    Symbol* acceptedName(std::string_view name) {
        size_t hash = name.find('#');
        if (hash != std::string_view::npos) {
            if (name.substr(hash + 1) != language_ || language_.empty())
                return nullptr;
            name = name.substr(0, hash);
        }
        for (char c : name) {
            if (!validNameChar(c)) {
                debugTraceAt(path_.c_str(), places_.lineOf(name), "ERROR: Invalid object name $%s:%s - character %c",
                             scene_.name->text, std::string(name).c_str(), c);
                return nullptr;
            }
        }
        return intern(name);
    }

    void readElement(std::string_view fileName, const Json& body, MElement* parent, int depth) {
        MElement* element = nullptr;
        if (Symbol* name = acceptedName(fileName)) {
            element = scene_.createElement(nullptr, name, false);
            if (element)
                element->setParent(parent);
        }
        if (!body.IsObject())
            return;
        ElementKeyReader keys(scene_, context_, element);
        auto last = lastPolygonMember(body);
        FirstValues first;
        for (auto m = body.MemberBegin(); m != body.MemberEnd(); ++m) {
            ElementKey key = elementKeyOf(m->name.GetString(), m->name.GetStringLength());
            if (key == ElementKey::None) {
                unknownKey(fileName, std::string_view(m->name.GetString(), m->name.GetStringLength()));
                continue;
            }
            if (key == ElementKey::Children) {
                readElements(m->value, element, depth + 1);
                continue;
            }
            if (element)
                keys.apply(key, first.of(*m), m->name.GetString(), m->name.GetStringLength());
            if (m == last)
                keys.finishPolygons();
        }
    }

    // The member whose reading completes the element's polygons.
    static Json::ConstMemberIterator lastPolygonMember(const Json& body) {
        Json::ConstMemberIterator last = body.MemberEnd();
        for (auto m = body.MemberBegin(); m != body.MemberEnd(); ++m) {
            ElementKey key = elementKeyOf(m->name.GetString(), m->name.GetStringLength());
            if (key == ElementKey::Hotspots || key == ElementKey::Exclusions)
                last = m;
        }
        return last;
    }

    // The elements this file created, by name; the stable sort keeps the
    // first of each name first.
    void indexNames() {
        names_.clear();
        for (size_t i = firstElement_; i < scene_.elements.size(); ++i)
            names_.emplace_back(scene_.elements[i]->name, scene_.elements[i]);
        std::stable_sort(names_.begin(), names_.end(),
                         [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
    }

    MElement* byName(std::string_view name) {
        Symbol* symbol = intern(name);
        auto found = std::lower_bound(names_.begin(), names_.end(), symbol,
                                      [](const auto& entry, Symbol* s) { return std::less<>()(entry.first, s); });
        return found != names_.end() && found->first == symbol ? found->second : nullptr;
    }

    bool hasLanguageVariant(std::string_view name) const {
        return text_.find("\"" + std::string(name) + "#") != std::string_view::npos;
    }

    // A key the reader does not know is ignored, so a misspelt one leaves
    // its element as if it were not written.
    void unknownKey(std::string_view element, std::string_view key) {
        if (!traceWanted())
            return;
        std::string name(element), written(key);
        debugTraceAt(path_.c_str(), places_.lineOf(key),
                     "WARNING: unknown key \"%s\" of element %s in scene %s is ignored", written.c_str(),
                     name.c_str(), scene_.name->text);
    }

    MScene& scene_;
    const SceneLoadContext& context_;
    const std::string_view text_;
    const std::string& path_;
    PlaceFinder places_{text_};
    const size_t firstElement_;
    std::string_view language_;
    // The first element of each name, for group members.
    std::vector<std::pair<Symbol*, MElement*>> names_;
};

} // namespace

namespace {

// A broken scene file shows as an empty room: the player's log and the
// trace say where the text breaks, as an editor counts (lines and
// columns from 1).
void reportBrokenScene(const MScene& scene, const rapidjson::Document& document, const char* text, size_t size,
                       const std::string& path) {
    size_t offset = document.HasParseError() ? std::min(document.GetErrorOffset(), size) : 0;
    const char* reason =
        document.HasParseError() ? rapidjson::GetParseError_En(document.GetParseError()) : "The document is no object.";
    int line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    const int column = static_cast<int>(offset - lineStart) + 1;
    logMessage("Scene: %s line %d, column %d: %s The scene %s stays empty, ERROR", path.c_str(), line, column, reason,
               scene.name->text);
    debugTraceAt(path.c_str(), line, "ERROR: column %d: %s The scene %s is not valid JSON and stays empty", column,
                 reason, scene.name->text);
}

} // namespace

void parseJsonScene(MScene& scene, const SceneLoadContext& context, const char* text, size_t size,
                    const std::string& path) {
    if (size == 0)
        return; // an empty file is a scene without content, as a missing one
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text, size);
    if (document.HasParseError() || !document.IsObject()) {
        reportBrokenScene(scene, document, text, size, path);
        return;
    }
    JsonSceneReader reader(scene, context, std::string_view(text, size), path);
    auto elements = document.FindMember("elements");
    if (elements != document.MemberEnd())
        reader.readElements(elements->value, nullptr, 0);
    auto groups = document.FindMember("groups");
    if (groups != document.MemberEnd())
        reader.readGroups(groups->value);
    for (auto m = document.MemberBegin(); m != document.MemberEnd(); ++m)
        if (m != elements && m != groups)
            reader.unknownMember(std::string_view(m->name.GetString(), m->name.GetStringLength()));
}

} // namespace glint
