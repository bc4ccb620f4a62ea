// Texts that do not fit their element's box, laid out with the game's own
// fonts the way the player lays them out, in every language the game has:
// a translation that runs longer than the original is the usual case. The
// texts are those of the scene files and those that scripts put into
// elements with a key written as a constant.
#include "lint.h"

#include "app/application.h"
#include "app/run/engine.h"
#include "lint_script_texts.h"
#include "engine/text/text.h"
#include "scene/elements/element.h"
#include "scene/elements/element_visual.h"
#include "scene/scene.h"
#include "scene/render/scene_draw.h"
#include "scene/scene_engine_state.h"
#include "text/localization.h"

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace glint {

namespace {

struct Box {
    float w = 0, h = 0;
};

Box boxOf(const MElement& e) {
    if (e.sizeOverride)
        return {e.sizeOverride->w, e.sizeOverride->h};
    return e.visual ? Box{e.visual->width, e.visual->height} : Box{};
}

float lineHeightOf(const MElement& e) {
    const Value* height = e.members.get(sym::font_height());
    return height && height->isNumber() && height->number >= 1 ? static_cast<float>(height->number) : -1;
}

std::string sizeText(float w, float h) {
    return std::to_string(static_cast<long>(std::ceil(w))) + "x" + std::to_string(static_cast<long>(std::ceil(h)));
}

// The text with each placeholder replaced by the next fill, or left out
// where that is known only at run time, as get_local_text fills it.
std::string filledText(const char* text, char placeholder, const std::vector<Symbol*>& fill) {
    std::string out;
    size_t next = 0;
    for (const char* p = text; *p; ++p) {
        if (*p != placeholder)
            out += *p;
        else if (next < fill.size() && fill[next++])
            out += fill[next - 1]->text;
    }
    return out;
}

class Overflow {
public:
    explicit Overflow(LintContext& lint) : lint_(lint), scriptTexts_(scriptTextUses()) {
        Symbol* replace = lint.engine.app.gameConfig.getString(intern("BuildLocalizationReplaceChar"), nullptr);
        placeholder_ = replace && replace->text[0] ? replace->text[0] : '%';
    }

    void language(const std::string& suffix) {
        loadLocalization(lint_.engine.app.gameConfig, suffix.c_str());
        table_ = localizationPath(suffix.c_str());
        // First where the scripts put a text, then what else the elements
        // hold.
        for (const ScriptTextUse& use : scriptTexts_) scriptText(use);
        for (MScene* scene : lint_.engine.scenes.scenes()) {
            std::string file = sceneFilePath(lint_.engine, *scene);
            if (!file.empty())
                for (MElement* element : scene->elements) this->element(file, *element);
        }
    }

private:
    void element(const std::string& file, MElement& e) {
        if (!elementShowsText(e) || toldForScripts_.count({&e, table_}))
            return;
        const char* text = e.text();
        const Value* key = e.members.get(sym::text_key());
        Symbol* keyed = key && key->isString() && key->symbol()->text[0] ? key->symbol() : nullptr;
        std::string size = overflow(e, text, keyed);
        if (size.empty())
            return;
        std::string what = keyed ? std::string("text \"") + keyed->text + "\"" : "text";
        std::string in = keyed ? " with " + table_ : "";
        int line = lint_.sources.lineOf(file, keyed ? keyed->view() : e.name->view());
        lint_.report.error(file, line, what + " of " + e.name->text + " overflows its box" + in + ": " + size);
    }

    // A script's text is told where the script puts it, once for each
    // element, key and language.
    void scriptText(const ScriptTextUse& use) {
        auto* e = dynamic_cast<MElement*>(use.element);
        const char* localized = localizedText(use.key);
        if (!e || !e->owner() || !localized)
            return;
        std::string text = use.filled ? filledText(localized, placeholder_, use.fill) : localized;
        std::string size = overflow(*e, text.c_str(), use.key);
        if (size.empty())
            return;
        toldForScripts_.insert({e, table_});
        lint_.report.error(use.file, use.line,
                           std::string("text \"") + use.key->text + "\" of " + e->name->text + " in scene " +
                               e->owner()->name->text + " overflows its box with " + table_ + ": " + size);
    }

    // "WxH in WxH" when the text does not fit the element's box and was not
    // told yet; else empty.
    std::string overflow(MElement& e, const char* text, const Symbol* key) {
        Box box = boxOf(e);
        KText* font = elementFont(e);
        if (!font || box.w <= 0 || box.h <= 0 || !text || !text[0])
            return {};
        float scale = sceneEngineState().globalFontScaling;
        KTextBoxSize size = font->measureTextBox(text, std::floor(box.w), lineHeightOf(e), scale, scale);
        // Half a pixel of slack: sizes are rounded where they are drawn.
        if (size.width <= box.w + 0.5f && size.height <= box.h + 0.5f)
            return {};
        // A text without key reads the same in every language.
        if (!reported_.insert({&e, key ? key->text : "", key ? table_ : ""}).second)
            return {};
        return sizeText(size.width, size.height) + " in " + sizeText(box.w, box.h);
    }

    LintContext& lint_;
    const std::vector<ScriptTextUse> scriptTexts_;
    char placeholder_ = '%';
    std::string table_;
    std::set<std::tuple<const MElement*, std::string, std::string>> reported_;
    // The init blocks have run: an element whose text a script's line
    // was told for holds that text, which its scene file does not give.
    std::set<std::pair<const MElement*, std::string>> toldForScripts_;
};

} // namespace

void lintTextOverflow(LintContext& lint) {
    Overflow overflow(lint);
    std::vector<std::string> suffixes = localizationSuffixes(lint.engine);
    if (suffixes.empty())
        suffixes.push_back(""); // texts without keys still have a box
    for (const std::string& suffix : suffixes) overflow.language(suffix);
}

} // namespace glint
