#include "game_window.h"

#include "engine/system/log.h"
#include "text_entry.h"

namespace glint {

// Records whether the game asks for text and brings the screen keyboard up or down only when that
// changes, logging each change.
void KGameWindow::askForText(bool asked) {
    if (asked == textAsked_)
        return;
    textAsked_ = asked;
    logMessage(asked ? "Window: the game asks for text" : "Window: the game no longer asks for text");
    showTextEntry(asked);
}

} // namespace glint
