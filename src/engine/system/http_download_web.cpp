// Downloads in a page: the browser's fetch, whose end arrives as a callback
// between frames on the page's one thread. The results keep libcurl's
// codes, which scripts receive: the same URLs fail the same way.
#include "http_download.h"

#include "log.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <strings.h>

namespace glint {

namespace {

// What emscripten_fetch_close sets when it ends a transfer in flight, and
// the request's state once it is over.
constexpr unsigned short kClosedStatus = 0xFFFF;
constexpr unsigned short kDoneState = 4;

struct Transfer {
    KDownloadList* list;
    KDownload* download;
    double startMs;
};

// A relative URL would be fetched from the page's own site, and other
// schemes are not for scripts.
bool speaksHttp(const char* url) {
    return strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0;
}

const char* describe(int result) {
    switch (result) {
    case kDownloadUnsupportedProtocol: return "Unsupported protocol";
    case kDownloadCouldNotConnect: return "Couldn't connect to server";
    case kDownloadWriteError: return "Failed writing received data to disk/application";
    case kDownloadTimedOut: return "Timeout was reached";
    default: return "Operation was aborted by an application callback";
    }
}

// Status 0 is a transfer that got no response: the time limit, or no
// connection (a refused or unknown host, or a site that does not let
// pages read it).
int resultOf(const emscripten_fetch_t& fetch, double elapsedMs) {
    if (fetch.status == kClosedStatus)
        return kDownloadAborted;
    if (fetch.status == 0)
        return elapsedMs >= kDownloadTimeLimitSeconds * 1000.0 - 100 ? kDownloadTimedOut : kDownloadCouldNotConnect;
    return fetch.numBytes > kDownloadBufferSize - 1 ? kDownloadWriteError : kDownloadOk;
}

void fetchEnded(emscripten_fetch_t* fetch) {
    auto* transfer = static_cast<Transfer*>(fetch->userData);
    KDownload& download = *transfer->download;
    download.result = resultOf(*fetch, emscripten_get_now() - transfer->startMs);
    download.responseCode = fetch->status == kClosedStatus ? 0 : fetch->status;
    if (fetch->data && fetch->numBytes > 0)
        download.append(fetch->data, static_cast<size_t>(fetch->numBytes));
    if (download.result != kDownloadOk && download.result != kDownloadAborted)
        logMessage("Network: download of %s failed: %s (%d), WARNING", download.url.c_str(),
                   describe(download.result), download.result);
    // A closed fetch is freed by whoever closes it. The download's fetch_
    // is only read while it runs.
    bool closing = fetch->status == kClosedStatus;
    KDownloadList* list = transfer->list;
    delete transfer;
    if (!closing)
        emscripten_fetch_close(fetch);
    list->finish(&download);
}

// emscripten_fetch_close frees the fetch but leaves the browser's request
// running, and its answer would be written into the freed fetch (or the
// next one made there) and handed to fetchEnded once more. The request is
// cut from its handlers and aborted, as the desktop ends its transfer: the
// server sees it go.
void abortRequest(const emscripten_fetch_t& fetch) {
    EM_ASM({
        var request = Fetch.xhrs[$0 - 1];
        if (!request)
            return;
        request.onload = request.onerror = request.ontimeout = null;
        request.onprogress = request.onreadystatechange = null;
        request.abort();
    }, fetch.id);
}

} // namespace

uint64_t KDownloadList::start(const char* url, KDownloadKind kind) {
    if (!url || !*url)
        return 0;
    running_.push_back(std::make_unique<KDownload>(++lastId_, url, kind));
    KDownload* download = running_.back().get();
    if (!speaksHttp(url)) {
        download->result = kDownloadUnsupportedProtocol;
        logMessage("Network: download of %s failed: %s (%d), WARNING", url, describe(kDownloadUnsupportedProtocol),
                   kDownloadUnsupportedProtocol);
        finish(download);
        return download->id;
    }
    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    std::strcpy(attributes.requestMethod, "GET");
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attributes.timeoutMSecs = static_cast<unsigned long>(kDownloadTimeLimitSeconds * 1000);
    attributes.userData = new Transfer{this, download, emscripten_get_now()};
    attributes.onsuccess = fetchEnded;
    attributes.onerror = fetchEnded;
    download->fetch_ = emscripten_fetch(&attributes, url);
    return download->id;
}

// Nothing can be waited for inside a frame: the transfers end between
// frames, so a driven run gets each result in the first update after the
// browser delivered it.
void KDownloadList::waitForRunning() {}

void KDownloadList::cancelAll() {
    while (!running_.empty()) {
        KDownload* download = running_.front().get();
        download->cancelled_ = true;
        auto* fetch = static_cast<emscripten_fetch_t*>(download->fetch_);
        if (!fetch) {
            finish(download);
            continue;
        }
        // Ended here, as closed, rather than by emscripten_fetch_close,
        // which calls back only for a fetch it believes in flight: its
        // state can read done while the request still runs.
        abortRequest(*fetch);
        fetch->readyState = kDoneState;
        fetch->status = kClosedStatus;
        fetchEnded(fetch);
        emscripten_fetch_close(fetch);
    }
    done_.clear();
}

} // namespace glint
