// The properties scripts read and write on elements. Names outside the table
// are the element's own variables; a write to a read-only name is a script
// error.
#include <algorithm>
#include <unordered_map>

#include "resource/video/video.h"
#include "element.h"
#include "scene/scene.h"
#include "script/values/array_object.h"
#include "script/script_error.h"
#include "script/script_system.h"

namespace glint {

namespace {

using Getter = Value (*)(const MElement&);
using Setter = void (*)(MElement&, const Value&);

// One row of the script-visible property table; a getter reads the element, and a setter, where
// there is one, writes it.
struct ElementProperty {
    const char* name;
    Getter get;
    Setter set; // null: read-only
};

// A value that is not a number reads as 0, so writing a non-number to alpha or a scale sets it to
// 0.
double numberOf(const Value& v) { return v.isNumber() ? v.number : 0.0; }
float floatOf(const Value& v) { return static_cast<float>(numberOf(v)); }
Value number(double x) { return Value::fromNumber(x); }
Value flag(const MElement& e, uint32_t bit) { return number(e.hasFlag(bit) ? 1 : 0); }

// A null element becomes the empty value rather than a pointer value.
Value elementValue(const MElement* e) { return e ? Value::fromPointer(ValueType::Element, e) : Value(); }

// A number in fixed point with the given factor, as the signed 16-bit
// fields keep it.
int16_t fixedPoint(const Value& v, double factor) {
    // The number is scaled, rounded and clamped to ±32767, so both signs have the same range. With
    // factor 1024, 0.5 gives 512, and 40 gives 40960, which clamps to 32767 and reads back as
    // about 31.999.
    return static_cast<int16_t>(std::clamp<int64_t>(roundToInteger(numberOf(v) * factor), -32767, 32767));
}

// The member pointer lets one helper serve width, height, start time and loop time. Without a
// visual it reads 0, and the setter drops the write.
float visualField(const MElement& e, float MElementVisual::*field) { return e.visual ? e.visual->*field : 0.0f; }
void setVisualField(MElement& e, float MElementVisual::*field, const Value& v) {
    if (e.visual)
        e.visual->*field = floatOf(v);
}

const MVideo* movieOf(const MElement& e) { return e.visual ? e.visual->image.movie : nullptr; }

// An open movie's length stands in for the visual's loop time.
float loopTimeOf(const MElement& e) {
    const MVideo* movie = movieOf(e);
    // While the visual's movie has a player, loop_time reports the movie length, but the loop_time
    // setter still writes the visual's loopTime, so a written value may not read back until the
    // movie has no player.
    return movie && movie->hasPlayer() ? static_cast<float>(movie->length()) : visualField(e, &MElementVisual::loopTime);
}

// camera_scene holds 1 + the index of a registered scene.
Value cameraSceneValue(const MElement& e) {
    // A stored 0 or less means no camera scene. For example, a stored 4 matches the MScene whose
    // index is 3. The scan also yields the empty value when no global scope exists or no
    // registered scene has that index.
    if (e.cameraScene <= 0 || !globalScope())
        return Value();
    for (ScriptScene* s : script().scenes) {
        auto* scene = dynamic_cast<MScene*>(s);
        if (scene && scene->index == e.cameraScene - 1)
            return Value::fromPointer(ValueType::Scene, scene);
    }
    return Value();
}

void setCameraScene(MElement& e, const Value& v) {
    auto* scene = v.is(ValueType::Scene) && v.pointer ? dynamic_cast<MScene*>(v.as<ScriptScene>()) : nullptr;
    // A non-scene value, or a scene index outside 0 to 32766, stores 0 and clears the link; index
    // 32766 stores 32767, the largest value that fits.
    e.cameraScene = scene && scene->index >= 0 && scene->index < 32767 ? static_cast<int16_t>(scene->index + 1) : 0;
    e.markTransformDirty();
}

// Rows with a null setter are read-only, such as x, y, z, angle, the abs_ values and the sizes.
// Writing one raises a script error in setProperty instead of creating an element variable with
// that name.
const ElementProperty kProperties[] = {
    {"scene", [](const MElement& e) { return e.scene ? Value::fromPointer(ValueType::Scene, e.scene) : Value(); },
     nullptr},
    {"name", [](const MElement& e) { return e.name ? Value::fromSymbol(e.name) : Value(); }, nullptr},
    {"array",
     [](const MElement& e) { return e.holderArray ? Value::fromPointer(ValueType::Array, e.holderArray) : Value(); },
     nullptr},
    {"index", [](const MElement& e) { return number(e.name ? e.name->arrayIndex : 0); }, nullptr},
    {"parent", [](const MElement& e) { return elementValue(e.parent); },
     [](MElement& e, const Value& v) { e.setParent(elementOf(v)); }},
    {"x", [](const MElement& e) { return number(e.channels[kChannelX]); }, nullptr},
    {"y", [](const MElement& e) { return number(e.channels[kChannelY]); }, nullptr},
    {"z", [](const MElement& e) { return number(e.channels[kChannelZ]); }, nullptr},
    {"angle", [](const MElement& e) { return number(e.channels[kChannelAngle]); }, nullptr},
    {"offset_x", [](const MElement& e) { return number(e.offsetComponent(0)); },
     [](MElement& e, const Value& v) { e.setOffsetComponent(0, floatOf(v)); }},
    {"offset_y", [](const MElement& e) { return number(e.offsetComponent(1)); },
     [](MElement& e, const Value& v) { e.setOffsetComponent(1, floatOf(v)); }},
    {"offset_z", [](const MElement& e) { return number(e.offsetComponent(2)); },
     [](MElement& e, const Value& v) { e.setOffsetComponent(2, floatOf(v)); }},
    {"alpha", [](const MElement& e) { return number(e.alpha / 1024.0); },
     [](MElement& e, const Value& v) {
         // Alpha is kept in 1024ths: 1.0 stores 1024 and 0.25 stores 256. Like the other setters
         // that touch drawing state, it marks the transform dirty.
         e.alpha = fixedPoint(v, 1024);
         e.markTransformDirty();
     }},
    {"w", [](const MElement& e) { return number(visualField(e, &MElementVisual::width)); }, nullptr},
    {"h", [](const MElement& e) { return number(visualField(e, &MElementVisual::height)); }, nullptr},
    {"is_active", [](const MElement& e) { return flag(e, kElementActive); }, nullptr},
    {"is_visible", [](const MElement& e) { return flag(e, kElementVisible); }, nullptr},
    {"is_hintable", [](const MElement& e) { return flag(e, kElementHintable); }, nullptr},
    {"abs_x", [](const MElement& e) { return number(e.absX); }, nullptr},
    {"abs_y", [](const MElement& e) { return number(e.absY); }, nullptr},
    {"abs_w", [](const MElement& e) { return number(e.absW); }, nullptr},
    {"abs_h", [](const MElement& e) { return number(e.absH); }, nullptr},
    {"abs_sx", [](const MElement& e) { return number(e.absScaleX); }, nullptr},
    {"abs_sy", [](const MElement& e) { return number(e.absScaleY); }, nullptr},
    {"abs_z", [](const MElement& e) { return number(e.absZ); }, nullptr},
    {"abs_angle", [](const MElement& e) { return number(e.absAngle); }, nullptr},
    {"Parallax_factor_x", [](const MElement& e) { return number(e.parallaxX / 256.0); },
     [](MElement& e, const Value& v) {
         // Parallax factors are kept in 256ths: 0.5 stores 128, and 1.0 stores 256.
         e.parallaxX = fixedPoint(v, 256);
         e.markTransformDirty();
     }},
    {"Parallax_factor_y", [](const MElement& e) { return number(e.parallaxY / 256.0); },
     [](MElement& e, const Value& v) {
         e.parallaxY = fixedPoint(v, 256);
         e.markTransformDirty();
     }},
    {"scale", [](const MElement& e) { return number(e.scaleComponent(0)); },
     [](MElement& e, const Value& v) { e.setScaleComponent(0, floatOf(v)); }},
    {"scale_x", [](const MElement& e) { return number(e.scaleComponent(1)); },
     [](MElement& e, const Value& v) { e.setScaleComponent(1, floatOf(v)); }},
    {"scale_y", [](const MElement& e) { return number(e.scaleComponent(2)); },
     [](MElement& e, const Value& v) { e.setScaleComponent(2, floatOf(v)); }},
    {"time", [](const MElement& e) { return number(e.time * 0.01); }, nullptr},
    {"start_time", [](const MElement& e) { return number(visualField(e, &MElementVisual::startTime)); },
     [](MElement& e, const Value& v) { setVisualField(e, &MElementVisual::startTime, v); }},
    {"loop_time", [](const MElement& e) { return number(loopTimeOf(e)); },
     [](MElement& e, const Value& v) { setVisualField(e, &MElementVisual::loopTime, v); }},
    {"anim_speed", [](const MElement& e) { return number(e.timeControl ? e.timeControl->speed : 1.0f); },
     [](MElement& e, const Value& v) { e.setAnimSpeed(floatOf(v)); }},
    {"video_playing", [](const MElement& e) { return number(movieOf(e) && movieOf(e)->isPlaying() ? 1 : 0); },
     nullptr},
    {"get_image", [](const MElement& e) { return elementValue(e.imageSource); }, nullptr},
    {"has_hotspot", [](const MElement& e) { return number(e.visual && e.visual->hasHotspot() ? 1 : 0); }, nullptr},
    {"hotspot", [](const MElement& e) { return elementValue(e.hotspot); },
     [](MElement& e, const Value& v) { e.hotspot = elementOf(v); }},
    {"chars_count", [](const MElement& e) { return number(e.charsCount); },
     [](MElement& e, const Value& v) { e.setCharsCount(floatOf(v)); }},
    {"chars_speed", [](const MElement& e) { return number(e.charsSpeed / 1024.0); },
     [](MElement& e, const Value& v) { e.charsSpeed = fixedPoint(v, 1024); }},
    {"camera_scene", cameraSceneValue, setCameraScene},
    {"xstretch", [](const MElement& e) { return number(e.stretch); },
     [](MElement& e, const Value& v) {
         // The value is rounded and clamped to the signed byte range, so 200 stores 127 and -500
         // stores -128.
         e.stretch = static_cast<int8_t>(std::clamp<int64_t>(roundToInteger(numberOf(v)), -128, 127));
     }},
    {"crop_element", [](const MElement& e) { return elementValue(e.cropElement); },
     [](MElement& e, const Value& v) { e.cropElement = elementOf(v); }},
};

const ElementProperty* findProperty(Symbol* key) {
    // The map is built once, on the first lookup, and is keyed by interned symbol pointers. A key
    // therefore matches only when it is the same symbol that intern returns for the row's name.
    static const std::unordered_map<Symbol*, const ElementProperty*> byName = [] {
        std::unordered_map<Symbol*, const ElementProperty*> map;
        for (const ElementProperty& property : kProperties) map.emplace(intern(property.name), &property);
        return map;
    }();
    // Names absent from the table give null, which sends callers to the element's own variables.
    auto found = byName.find(key);
    return found == byName.end() ? nullptr : found->second;
}

} // namespace

// Table names take precedence over element variables of the same name; any other key is read
// through ScriptElement.
bool MElement::getProperty(Symbol* key, Value& out) {
    if (const ElementProperty* property = findProperty(key)) {
        out = property->get(*this);
        return true;
    }
    return ScriptElement::getProperty(key, out);
}

bool MElement::setProperty(Symbol* key, const Value& value) {
    const ElementProperty* property = findProperty(key);
    if (!property)
        return ScriptElement::setProperty(key, value);
    // A read-only row returns false after the error and leaves both the element and its variables
    // unchanged.
    if (!property->set) {
        scriptError("Invalid property %s", key->text);
        return false;
    }
    property->set(*this, value);
    return true;
}

} // namespace glint
