// The voice of read-aloud: each text is said in a language, and a new text
// cuts off the one still being said. Saying never waits: the platform's
// voice works beside the game (speech_desktop.cpp, speech_web.cpp).
//
// Nothing is connected until the first text, so a player who never turns
// read-aloud on never starts the speech service. Without a service the
// texts go unsaid; the log says so once.
//
// GLINT_SPEECH_LOG=FILE appends each text to FILE as a line, spoken or not
// (a tab and the language follow when one is given), for tests and for
// checking what a game says without listening.
#pragma once

#include <memory>
#include <string>

namespace glint {

class SpeechVoice;

class KSpeech {
public:
    KSpeech();
    ~KSpeech();
    KSpeech(const KSpeech&) = delete;
    KSpeech& operator=(const KSpeech&) = delete;

    // language: a code such as "en" or "de"; "" leaves the voice's own.
    void say(const std::string& text, const std::string& language);

private:
    std::string logPath_;
    std::unique_ptr<SpeechVoice> voice_;
};

} // namespace glint
