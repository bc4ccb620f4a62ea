// What a download is on every platform: its response buffer, its picture
// and the hand-over of finished downloads. The transfer itself is the
// platform driver's (http_download_desktop.cpp, http_download_web.cpp).
#include "http_download.h"

#include "engine/images/image_apart.h"

#include <algorithm>
#include <cstring>

namespace glint {

size_t KDownload::append(const char* data, size_t size) {
    size_t taken = std::min(size, kDownloadBufferSize - 1 - used_);
    std::memcpy(buffer_.get() + used_, data, taken);
    used_ += taken;
    buffer_[used_] = 0;
    return taken;
}

// The codec follows the extension after the URL's last "."; anything else
// is tried as JPEG. A transfer that failed part-way is not decoded: its
// picture would be cut short.
void KDownload::decodeImage() {
    if (result != kDownloadOk)
        return;
    int format = imageFormatForPath(url.c_str());
    decoded = decodeImageApart(format < 0 ? K_IMAGE_JPG : format, buffer_.get(), used_, info, pixels);
}

void KDownloadList::finish(KDownload* download) {
    if (download->kind == KDownloadKind::Image && !download->cancelled_)
        download->decodeImage();
    std::lock_guard<std::mutex> hold(lock_);
    auto found = std::find_if(running_.begin(), running_.end(), [&](auto& d) { return d.get() == download; });
    done_.push_back(std::move(*found));
    running_.erase(found);
    finished_.notify_all();
}

std::vector<std::unique_ptr<KDownload>> KDownloadList::takeFinished() {
    std::vector<std::unique_ptr<KDownload>> taken;
    {
        std::lock_guard<std::mutex> hold(lock_);
        taken.swap(done_);
    }
    // A page's transfers have no thread.
    for (auto& download : taken)
        if (download->thread_.joinable())
            download->thread_.join();
    return taken;
}

} // namespace glint
