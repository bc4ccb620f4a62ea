// The lettering of the author's tools: a 5 x 7 pixel font of the printable
// ASCII characters built into the player, so that the inspector and the
// console read the same in every game, whatever fonts the game has.
#pragma once

namespace glint {

constexpr int kDevGlyphWidth = 5;
constexpr int kDevGlyphHeight = 7;
// A character's advance and a line's height, in font pixels.
constexpr int kDevCellWidth = 6;
constexpr int kDevCellHeight = 9;

// Whether pixel (x, y) of the character's glyph is set, x from the left and
// y from the top; characters outside 32 to 126 show as "?".
bool devGlyphPixel(char c, int x, int y);

} // namespace glint
