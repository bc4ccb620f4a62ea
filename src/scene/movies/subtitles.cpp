/*
 * Loads the .srt file of a movie element and turns the parser's callbacks into writes to script
 * arrays and checks against localization. readSubtitles builds the path from the folder of the
 * scene that owns the element's visual, or from the given scene when the visual has no owner
 * scene. ScriptArraySink stores each title's start and duration at the title's number in two
 * arrays of the scene's script class. With checkTexts it also compares each text with its
 * localized entry. At the end it warns when a localization entry exists for the title after the
 * last one.
 */
#include "subtitles.h"

#include "engine/system/log.h"
#include "resource/files/text_file.h"
#include "scene/elements/element.h"
#include "scene/elements/element_visual.h"
#include "scene/scene.h"
#include "subtitle_reader.h"
#include "script/values/array_object.h"
#include "text/localization.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace glint {

namespace {

class ScriptArraySink : public SubtitleSink {
public:
    ScriptArraySink(MScene& scene, const MElement& element, bool checkTexts)
        : scene_(scene), element_(element), checkTexts_(checkTexts) {
        const char* name = element.name->text;
        // The movie part skips the first six characters of the element name, whatever they are. A
        // name of six characters or fewer gives an empty part, and the array names become
        // "Subtitles_sub__time[]" and "Subtitles_sub__duration[]".
        movie_ = std::strlen(name) > 6 ? name + 6 : "";
        times_ = "Subtitles_sub_" + movie_ + "_time[]";
        durations_ = "Subtitles_sub_" + movie_ + "_duration[]";
    }

    void title(int number, double start, double duration) override {
        store(times_, number, start);
        store(durations_, number, duration);
    }

    void text(int number, int line, const std::string& text) override {
        // Without checkTexts the texts are dropped and only the times are stored.
        if (!checkTexts_)
            return;
        std::string key = keyOf(number);
        const char* localized = localizedText(intern(key.c_str()));
        // A missing entry and a different entry get separate warnings. A matching text produces no
        // output.
        if (!localized)
            debugTrace("WARNING Subtitle text for $%s:%s, title number %d (line %d) is missing localization entry %s",
                       scene_.name->text, element_.name->text, number, line, key.c_str());
        else if (text != localized)
            debugTrace("WARNING Subtitle text for $%s:%s, title number %d (line %d) is different from localized "
                       "text %s",
                       scene_.name->text, element_.name->text, number, line, localized);
    }

    // A localized title beyond the last one of the file.
    void end(int next, int line) override {
        // Only the one number after the last title is looked up, so localized entries further on
        // are not reported.
        std::string key = keyOf(next);
        if (checkTexts_ && localizedText(intern(key.c_str())))
            debugTrace("WARNING Subtitle text for $%s:%s, title number %d (line %d) is missing for localization %s",
                       scene_.name->text, element_.name->text, next, line, key.c_str());
    }

private:
    // Looked up in the scene's script class, declared when missing;
    // nothing is stored in a variable that holds something else.
    void store(const std::string& arrayName, int number, double value) {
        Value* cell = findVariable(scene_.scriptClass(), KindPlain, intern(arrayName.c_str()), nullptr, true);
        // A variable that is not an array, or a number that slot() does not return a slot for,
        // leaves the value unstored with no message.
        if (!cell || !cell->is(ValueType::Array))
            return;
        if (Value* slot = cell->as<ArrayObject>()->slot(number))
            *slot = Value::fromNumber(value);
    }

    std::string keyOf(int number) const {
        char digits[16];
        // "%.2d" pads to at least two digits: 7 becomes "07" and 123 stays "123". In scene "hall"
        // with movie part "intro", title 7 has the key "hall:sub_intro_07".
        std::snprintf(digits, sizeof digits, "%.2d", number);
        return std::string(scene_.name->text) + ":sub_" + movie_ + "_" + digits;
    }

    MScene& scene_;
    const MElement& element_;
    bool checkTexts_;
    std::string movie_, times_, durations_;
};

} // namespace

void readSubtitles(MScene& scene, const MElement& element, bool checkTexts) {
    // The folder comes from the scene that owns the visual, so an element reused from another
    // scene reads the file next to that scene.
    const MScene* owner = element.visual && element.visual->ownerScene ? element.visual->ownerScene : &scene;
    std::string path = std::string(owner->folder->text) + "/" + element.name->text + ".srt";
    MTextFile file;
    // A missing or unreadable file is not an error: the arrays are simply left as they are.
    if (!file.loadText(path.c_str()))
        return;
    ScriptArraySink sink(scene, element, checkTexts);
    // The full path is passed as the name, so parse errors name the file that was read.
    readSubtitleText(file.data(), path.c_str(), sink);
}

} // namespace glint
