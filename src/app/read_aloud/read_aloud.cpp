#include "read_aloud.h"

#include "app/user_identity.h"
#include "script/commands/commands.h"
#include "script/values/value_commands.h"

namespace glint {

bool MReadAloud::on() const { return forRun_ || (option_.isNumber() && option_.number > 0.5); }

void MReadAloud::speak(const std::string& text, const std::string& language) {
    if (text.empty() || !on())
        return;
    voice_.say(text, language.empty() ? selectedLanguage() : language);
}

void MReadAloud::hover(const std::string& tooltip) {
    saidHover_ = tooltip != hovered_;
    if (!saidHover_)
        return;
    hovered_ = tooltip;
    speak(tooltip);
}

void MReadAloud::focused(const std::string& tooltip) {
    if (!saidHover_)
        speak(tooltip);
}

namespace {

MReadAloud* served = nullptr;

// The game's own wish to speak goes through the player's choice as well:
// games that always called it, to no effect, must not start talking to
// players who never asked. The text is said as it stands (a key is the
// script's to look up); a language that is no string is the game's.
uint32_t commandTextToSpeech(Value* args, int) {
    if (served)
        served->speak(textOf(args[0]), textOf(args[1]));
    return 0;
}

} // namespace

void registerSpeechCommands(MReadAloud* readAloud) {
    served = readAloud;
    if (readAloud)
        registerCommand("text_to_speech", commandTextToSpeech, 4, 0);
}

} // namespace glint
