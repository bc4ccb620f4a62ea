// Read-aloud: what the player points at, the hidden objects a scene asks
// for and each item put in the inventory, said in the game's language when
// the player wants it: "read aloud" in options.cfg (Option_read_aloud), or
// --read-aloud for one run of the program. The application owns it for
// the whole process; its voice connects at the first text.
#pragma once

#include "engine/speech/speech.h"
#include "script/values/value.h"

#include <string>

namespace glint {

class MReadAloud {
public:
    // option: the "Option_read_aloud" cell, which must outlive this.
    explicit MReadAloud(const Value& option) : option_(option) {}

    // --read-aloud: on for this run of the program; options.cfg keeps what
    // the player chose.
    void turnOnForRun() { forRun_ = true; }
    bool on() const;
    // The one way in: says text when read-aloud is on, in language, or in
    // the game's language when it is "". Each text cuts off the last.
    void speak(const std::string& text, const std::string& language = "");

    // What the pointer's tooltip says this tick: a text is said when it
    // differs from the last tick's, once per change of hover.
    void hover(const std::string& tooltip);
    // The focus moved to a hotspot with this tooltip, after this tick's
    // hover: the pointer it placed there has said the text already when the
    // hover changed, else (a neighbour with the same tooltip) it is said now.
    void focused(const std::string& tooltip);

private:
    const Value& option_;
    bool forRun_ = false;
    std::string hovered_;
    bool saidHover_ = false; // this tick's hover was a change
    KSpeech voice_;
};

// text_to_speech TEXT LANGUAGE speaks through read_aloud until unregistered
// with null.
void registerSpeechCommands(MReadAloud* readAloud);

} // namespace glint
