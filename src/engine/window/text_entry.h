// A way for the player to type while the game asks for text. A player with
// a keyboard types anyway; one on a touch screen needs the platform's
// screen keyboard brought up, and what it types then arrives as the
// keyboard's own key and text events would.
#pragma once

namespace glint {

// Brings the screen keyboard up (or takes it away) where the platform has
// one; elsewhere nothing happens. Called on changes only.
void showTextEntry(bool shown);

} // namespace glint
