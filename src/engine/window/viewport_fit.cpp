/*
 * Lays the game picture out on its target: the desktop when fullscreen, otherwise the window.
 * Under stretch, or when the two shapes match within tolerance, the viewport fills the target.
 * Otherwise one axis fills the target and the other is centred. Fit fills the axis that keeps the
 * whole picture visible, with bars beside or above it. Any other mode fills the opposite axis, so
 * the picture overflows and its viewportX or viewportY comes out negative.
 */
#include "viewport_fit.h"

#include "engine/system/log.h"

#include <cmath>

namespace glint {

namespace {

// Ratios closer than this count as the same shape.
constexpr double kRatioTolerance = 0.01;

// floor(ratio x size) of the exact ratio: the axis that the picture fits
// must come out as the whole target, which float rounding could miss by one.
int scaledSize(int target, int game, int size) {
    // The small addition keeps an exact product from falling one short. Target 1080, game 480,
    // size 480: 1080 x 480 / 480 comes out as 1080.
    return static_cast<int>(std::floor(static_cast<double>(target) * size / game + 1e-9));
}

} // namespace

AspectResult computeAspect(const AspectInput& input) {
    int targetWidth = input.fullscreen ? input.desktopWidth : input.windowWidth;
    int targetHeight = input.fullscreen ? input.desktopHeight : input.windowHeight;
    if (input.fullscreen && (targetWidth <= 0 || targetHeight <= 0)) {
        // The desktop size could not be read: a full screen of nothing would
        // show nothing, so the picture keeps the window's size.
        logMessage("OpenGL: WARNING: desktop size unknown, using the window size %dx%d", input.windowWidth,
                   input.windowHeight);
        // The window size also becomes the surface size reported below.
        targetWidth = input.windowWidth;
        targetHeight = input.windowHeight;
    }
    AspectResult result;
    result.viewportWidth = input.windowWidth;
    result.viewportHeight = input.windowHeight;
    result.surfaceWidth = targetWidth;
    result.surfaceHeight = targetHeight;
    logMessage("OpenGL: game screen size: %dx%d", input.gameWidth, input.gameHeight);
    logMessage("OpenGL: desktop size: %dx%d", targetWidth, targetHeight);

    double gameRatio = static_cast<double>(input.gameWidth) / input.gameHeight;
    // A zero target height counts as the game's own shape, so the same-shape path is taken.
    double targetRatio = targetHeight > 0 ? static_cast<double>(targetWidth) / targetHeight : gameRatio;
    // With a 4:3 game (1.333) and a 1.34 target the gap is 0.0067, so the picture is stretched
    // rather than corrected.
    if (input.aspectMode != K_ASPECT_STRETCH && std::fabs(targetRatio - gameRatio) >= kRatioTolerance) {
        bool wider = targetRatio > gameRatio;
        if (wider != (input.aspectMode == K_ASPECT_FIT)) {
            logMessage("OpenGL: desktop is narrow compared to game window");
            // Both axes share one scale, so the game's shape is kept.
            result.scaleX = result.scaleY = static_cast<float>(targetWidth) / input.gameWidth;
            result.viewportWidth = scaledSize(targetWidth, input.gameWidth, input.gameWidth);
            result.viewportHeight = scaledSize(targetWidth, input.gameWidth, input.gameHeight);
            result.viewportX = 0;
            // The viewport is centred vertically; under a mode other than fit the offset comes out
            // negative.
            result.viewportY = (targetHeight - result.viewportHeight) / 2;
        } else {
            logMessage("OpenGL: desktop is widescreen compared to game window");
            result.scaleX = result.scaleY = static_cast<float>(targetHeight) / input.gameHeight;
            // Example: game 640x480 under fit on 1920x1080. The scale is 2.25, so the viewport is
            // 1440x1080 with viewportX 240.
            result.viewportWidth = scaledSize(targetHeight, input.gameHeight, input.gameWidth);
            result.viewportHeight = scaledSize(targetHeight, input.gameHeight, input.gameHeight);
            result.viewportX = (targetWidth - result.viewportWidth) / 2;
            result.viewportY = 0;
        }
        result.scaled = true;
        logMessage("OpenGL: enabling aspect correction, actual game window resized to %dx%d", result.viewportWidth,
                   result.viewportHeight);
        return result;
    }

    logMessage("OpenGL: desktop and game window are in the same aspect ratio");
    result.viewportX = result.viewportY = 0;
    result.viewportWidth = targetWidth;
    result.viewportHeight = targetHeight;
    result.scaleX = static_cast<float>(targetWidth) / input.gameWidth;
    result.scaleY = static_cast<float>(targetHeight) / input.gameHeight;
    // The layout counts as unscaled only when the target is exactly the game size.
    result.scaled = targetWidth != input.gameWidth || targetHeight != input.gameHeight;
    logMessage("OpenGL: disabling aspect correction, actual game window resized to %dx%d", targetWidth, targetHeight);
    return result;
}

} // namespace glint
