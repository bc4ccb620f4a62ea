// The localized texts that the compiled scripts put into elements, found
// where both the key and the element are written as constants: a text_key
// set to a key (set $note.text_key "msg_saved"), a text set to what
// get_local_text gave for a key (get_local_text %line "menu_player" %name,
// then set $player.text %line), and either done by a script function whose
// parameters the caller fills (say $message "msg_door_locked"). A key or an
// element held in a variable, an array or a property is known only at run
// time: such a text is left out rather than guessed.
#pragma once

#include <string>
#include <vector>

namespace glint {

struct ScriptElement;
struct Symbol;

struct ScriptTextUse {
    std::string file; // as the game names it
    int line = 0;     // of the statement that puts the text, 1-based
    ScriptElement* element = nullptr;
    Symbol* key = nullptr;
    // A text of get_local_text, whose placeholders take these texts in
    // turn; a null one is known only at run time, and its placeholder
    // stays empty (the text is at least that long). A text_key shows the
    // text as the table has it.
    bool filled = false;
    std::vector<Symbol*> fill;
};

// The uses of every scene's compiled scripts, each once.
std::vector<ScriptTextUse> scriptTextUses();

} // namespace glint
