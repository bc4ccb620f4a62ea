// A downloaded picture in place of an element's image.
#include "engine/render/texture.h"
#include "engine/system/log.h"
#include "engine/window/game_window.h"
#include "resource/images/texture.h"
#include "element.h"

namespace glint {

// The picture gets a texture of its own: the element's image file may be
// drawn by other elements too (a row of avatars made from one
// placeholder), and an atlas page holds other pictures besides.
void MElement::replacePicture(const KImageInfo& info, const uint32_t* pixels) {
    const char* label = name ? name->text : "";
    if (!KGameWindow::current()) {
        debugTrace("WARNING: no window to show the downloaded picture of element %s in", label);
        return;
    }
    auto own = std::make_unique<MElementPicture>();
    auto* image = new KTexture();
    own->texture.image = image;
    image->info = info;
    if (!image->upload(pixels, info.width, info.height, 0, 0)) {
        debugTrace("WARNING: the downloaded picture of element %s could not be uploaded", label);
        return;
    }
    image->filter = GL_LINEAR;
    image->wrap = textureWrapMode();
    own->image.texture = &own->texture;
    picture = std::move(own);
}

const MImageAnim& MElement::drawnImage() const {
    const MElement& from = imageSource && imageSource->visual ? *imageSource : *this;
    return from.picture ? from.picture->image : from.visual->image;
}

} // namespace glint
