// The platform's voice behind KSpeech: speech_desktop.cpp (the speech
// service of the desktop), speech_web.cpp (the browser's synthesis).
#pragma once

#include <memory>
#include <string>

namespace glint {

class SpeechVoice {
public:
    virtual ~SpeechVoice() = default;
    // Cuts off what is being said and says text; returns at once.
    virtual void say(const std::string& text, const std::string& language) = 0;
};

// Made at the first text; it reaches its service when it first speaks.
std::unique_ptr<SpeechVoice> makeSpeechVoice();

} // namespace glint
