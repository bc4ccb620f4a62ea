// The localization keys that the compiled scripts write as constants: the
// key of get_local_text and has_local_text, the title, message and button
// labels of show_alert, a text_key or tooltip_key that set gives an
// element, and the arguments a script function hands on to one of these
// (say $message "msg_door_locked", when say sets its parameter as the
// element's text_key). Keys held in variables are only known at run time.
#pragma once

#include <string>
#include <vector>

namespace glint {

struct Symbol;

struct ScriptKeyUse {
    std::string file; // as the game names it
    int line = 0;     // 1-based
    Symbol* key = nullptr;
};

// The uses of every scene's compiled scripts, each file and line once.
std::vector<ScriptKeyUse> scriptKeyUses();

} // namespace glint
