// The page's voice: the browser's speech synthesis, and the page's live
// region, which a screen reader reads where synthesis is off. Both belong
// to page.js (Module.glintSpeech); a page without it says nothing.
#include "speech_voice.h"

#include "engine/system/log.h"

#include <emscripten.h>

namespace glint {

namespace {

class BrowserVoice final : public SpeechVoice {
public:
    void say(const std::string& text, const std::string& language) override {
        const bool synthesis = EM_ASM_INT({
            var speech = Module.glintSpeech;
            return speech ? speech.say(UTF8ToString($0), UTF8ToString($1)) ? 1 : 0 : 0;
        }, text.c_str(), language.c_str());
        if (!synthesis && !told_) {
            told_ = true;
            logMessage("Speech: this browser offers no speech synthesis; the game goes on without its voice, WARNING");
        }
    }

private:
    bool told_ = false;
};

} // namespace

std::unique_ptr<SpeechVoice> makeSpeechVoice() { return std::make_unique<BrowserVoice>(); }

} // namespace glint
