/*
 * Keeps the script side of each download on the main thread while the transfer list runs the
 * transfer itself. A start call records a request only when the transfer list hands back a nonzero
 * id. deliver takes the finished transfers, matches each to its request by id, removes that
 * request and lets deliverOne turn the result into a delay-0 call in the given scope.
 * forgetElement and forEachValue act on the requests still waiting, so the request list is the
 * only state these methods share.
 */
#include "downloads.h"

#include <algorithm>

#include "script/values/host_objects.h"
#include "script/interpreter/interpreter.h"

namespace glint {

namespace {

bool isCallback(const Value& v) {
    return (v.is(ValueType::Function) || v.is(ValueType::Method)) && v.pointer;
}

Value callbackOrNone(const Value& v) { return isCallback(v) ? v : Value(); }

} // namespace

void ScriptDownloads::startText(const char* url, const Value& success, const Value& failure, const Value& value) {
    // A zero id means no transfer started; nothing is recorded, so no callback ever runs for this
    // URL.
    if (uint64_t id = transfers_.start(url, KDownloadKind::Text))
        requests_.push_back({id, KDownloadKind::Text, callbackOrNone(success), callbackOrNone(failure), value, nullptr});
}

void ScriptDownloads::startImage(const char* url, ScriptElement* element, const Value& callback, const Value& value) {
    if (uint64_t id = transfers_.start(url, KDownloadKind::Image))
        requests_.push_back({id, KDownloadKind::Image, callbackOrNone(callback), Value(), value, element});
}

void ScriptDownloads::deliver(Scope& scope) {
    if (requests_.empty())
        return;
    // Blocks until the running transfers end, so takeFinished below sees every one of them in this
    // same pass.
    if (waitForTransfers)
        transfers_.waitForRunning();
    for (const auto& done : transfers_.takeFinished()) {
        // A finished transfer with no matching request is skipped.
        auto found = std::find_if(requests_.begin(), requests_.end(), [&](const Request& r) { return r.id == done->id; });
        if (found == requests_.end())
            continue;
        // Copied out before erase, since erase invalidates found.
        Request request = *found;
        requests_.erase(found);
        deliverOne(scope, request, *done);
    }
}

void ScriptDownloads::deliverOne(Scope& scope, const Request& request, const KDownload& done) {
    // Slot 0 is the script's own value; the other two start as none.
    Value arguments[3] = {request.value};
    if (request.kind == KDownloadKind::Image) {
        if (done.decoded && request.element)
            request.element->replacePicture(done.info, done.pixels.data());
        if (!isCallback(request.success))
            return;
        // A decoded picture with result 0 and status 404 gives (value, 0, 404); an undecoded one
        // gives (value, -1, 404).
        arguments[1] = Value::fromNumber(done.decoded ? done.result : -1);
        arguments[2] = Value::fromNumber(static_cast<double>(done.responseCode));
        addDelayedCall(scope, 0, request.success, arguments, 3);
        return;
    }
    // A status such as 204 counts as failure too, even when the transfer result is 0.
    bool failed = done.result != 0 || done.responseCode != 200;
    const Value& target = failed ? request.failure : request.success;
    if (!isCallback(target))
        return;
    arguments[1] = failed ? Value::fromNumber(done.result) : Value::fromSymbol(intern(done.text()));
    addDelayedCall(scope, 0, target, arguments, 2);
}

void ScriptDownloads::forgetElement(const ScriptElement* gone) {
    // Only the pointer is cleared: the callback still runs later, but no picture is replaced.
    for (Request& request : requests_)
        if (request.element == gone)
            request.element = nullptr;
}

} // namespace glint
