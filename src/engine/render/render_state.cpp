/*
 * Defines the one shared GL state cache, and resets its texture fields to the values meaning
 * nothing is bound or enabled.
 */
#include "render_state.h"

namespace glint {

RenderState renderState;

void forgetTextureState() {
    renderState.boundTexture = -1;
    renderState.enabledTarget = -1;
    renderState.boundWidth = 1;
    renderState.boundHeight = 1;
}

} // namespace glint
