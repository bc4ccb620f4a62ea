#include "speech.h"

#include "speech_voice.h"

#include <cstdio>
#include <cstdlib>

namespace glint {

namespace {

// Line ends and tabs inside a text become spaces, so that each text stays
// one line and the tab before the language stays the only one.
std::string speechLogLine(const std::string& text, const std::string& language) {
    std::string line = text;
    for (char& c : line)
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    if (!language.empty())
        line += "\t" + language;
    return line + "\n";
}

} // namespace

KSpeech::KSpeech() {
    if (const char* path = std::getenv("GLINT_SPEECH_LOG"))
        logPath_ = path;
}

KSpeech::~KSpeech() = default;

void KSpeech::say(const std::string& text, const std::string& language) {
    if (text.empty())
        return;
    if (!logPath_.empty()) {
        // Opened for each line: a test reads the file while the game runs.
        if (std::FILE* log = std::fopen(logPath_.c_str(), "ab")) {
            std::fputs(speechLogLine(text, language).c_str(), log);
            std::fclose(log);
        }
    }
    if (!voice_)
        voice_ = makeSpeechVoice();
    voice_->say(text, language);
}

} // namespace glint
