// Downloads on the desktop: libcurl, a thread per transfer.
#include "http_download.h"

#include "log.h"
#include "thread.h"

#include <system_error>
#include <curl/curl.h>

namespace glint {

namespace {

// The result codes are libcurl's, whichever platform gives them.
static_assert(kDownloadOk == CURLE_OK && kDownloadUnsupportedProtocol == CURLE_UNSUPPORTED_PROTOCOL &&
              kDownloadCouldNotConnect == CURLE_COULDNT_CONNECT && kDownloadWriteError == CURLE_WRITE_ERROR &&
              kDownloadTimedOut == CURLE_OPERATION_TIMEDOUT && kDownloadAborted == CURLE_ABORTED_BY_CALLBACK);

size_t writeResponse(char* data, size_t size, size_t count, void* download) {
    // A return smaller than size*count makes libcurl end with a write error, so a response longer
    // than the buffer stops the transfer.
    return static_cast<KDownload*>(download)->append(data, size * count);
}

// Called often while a transfer runs, waiting included: a non-zero answer
// ends it.
int checkCancelled(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // cancelled_ is set on another thread and read here on the worker, hence the atomic load.
    return static_cast<const std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

void initCurlOnce() {
    static std::once_flag once;
    // curl_global_init is not thread-safe, so it runs only once, whichever thread starts the first
    // download.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

void KDownload::transfer() {
    CURL* handle = curl_easy_init();
    if (!handle) {
        result = CURLE_FAILED_INIT;
        return;
    }
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // Both the first request and every redirect are limited to http and https.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kDownloadConnectSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, kDownloadTimeLimitSeconds);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L); // signals would reach the wrong thread
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeResponse);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    // Progress callbacks are off by default; turning them on is what lets checkCancelled run.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, checkCancelled);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &cancelled_);
    result = curl_easy_perform(handle);
    // Read whether or not the transfer succeeded; it stays 0 when no response arrived.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &responseCode);
    curl_easy_cleanup(handle);
    // A cancelled transfer ends with an expected abort code, so it is not logged.
    if (result != kDownloadOk && !cancelled_)
        logMessage("Network: download of %s failed: %s (%d), WARNING", url.c_str(), curl_easy_strerror(CURLcode(result)),
                   result);
}

uint64_t KDownloadList::start(const char* url, KDownloadKind kind) {
    if (!url || !*url)
        return 0;
    initCurlOnce();
    std::lock_guard<std::mutex> hold(lock_);
    running_.push_back(std::make_unique<KDownload>(++lastId_, url, kind));
    KDownload* download = running_.back().get();
    // The worker hands itself over under the lock, so it cannot finish
    // before its thread is stored.
    try {
        download->thread_ = startThread([this, download] { run(download); });
    } catch (const std::system_error& error) {
        logMessage("Network: no thread for the download of %s: %s, ERROR", url, error.what());
        // The download just pushed is still the last one, because the lock is still held.
        running_.pop_back();
        return 0;
    }
    return download->id;
}

void KDownloadList::run(KDownload* download) {
    download->transfer();
    finish(download);
}

void KDownloadList::waitForRunning() {
    std::unique_lock<std::mutex> hold(lock_);
    // Woken by finish's notify_all each time a download moves to the finished queue.
    finished_.wait(hold, [this] { return running_.empty(); });
}

void KDownloadList::cancelAll() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (auto& download : running_)
            download->cancelled_ = true;
    }
    // The lock is released first, because finishing workers need it to hand themselves over.
    waitForRunning();
    // Takes the finished downloads and discards them, which joins their threads.
    takeFinished();
}

} // namespace glint
