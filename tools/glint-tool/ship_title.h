// What a shipped game says of itself, read from its own files as the
// player reads them: the title its window shows, its language and, for
// the web page, the page's texts in that language.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace glint::tool {

struct ShippedGame {
    std::string title;    // empty when the folder cannot be used
    std::string language; // empty: the default tables
    // What stands for an argument in a localized text.
    char placeholder = '%';
    // The texts of the keys asked for that the language's table has.
    std::map<std::string, std::string> texts;
};

// Starts the engine's file services on gameDir (which becomes the working
// folder, as for the player), chooses the language as the player does and
// composes the window title from the title file of that language, else
// from the configured names; looks textKeys up in the language's
// localization table.
ShippedGame readShippedGame(const std::string& gameDir, const std::vector<std::string>& textKeys);

} // namespace glint::tool
