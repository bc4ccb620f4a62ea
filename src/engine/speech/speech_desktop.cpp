// The desktop's voice: the speech service (speech-dispatcher, with
// espeak-ng behind it) through its C library. Connecting, which may start
// the service, and each exchange with it happen on a thread of the
// voice's own, so the game's frames never wait for them. Only the latest
// text waits for that thread: one that comes before the thread took the
// last would cut it off anyway.
//
// The library has no time limit, and a service whose voice has died may
// take a connection and never answer. The thread therefore shares its
// state with the voice rather than borrowing it: a voice destroyed while
// the thread waits on the service leaves the thread behind, and the
// program still ends.
#include "speech_voice.h"

#include "engine/system/log.h"
#include "engine/system/thread.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include <libspeechd.h>

namespace glint {

namespace {

using Clock = std::chrono::steady_clock;

// How long the end of the program waits for the service to let the thread
// go, and how long a text may wait for it before the log says so.
constexpr auto kFarewell = std::chrono::seconds(1);
constexpr auto kNoAnswer = std::chrono::seconds(5);

struct Utterance {
    std::string text, language;
};

// What the voice and its thread share, under lock.
struct VoiceState {
    std::mutex lock;
    std::condition_variable wake, done;
    std::optional<Utterance> pending;
    std::optional<Clock::time_point> busySince; // the thread is with the service
    bool stopping = false, finished = false;
};

// The service is started when it is not running, unless the environment
// names its address (SPEECHD_ADDRESS): a service there is someone else's
// to run, and one started here would listen elsewhere.
SPDConnection* connect() {
    char* error = nullptr;
    const bool start = !std::getenv("SPEECHD_ADDRESS");
    SPDConnection* connection = spd_open2("glint", "read-aloud", nullptr, SPD_MODE_SINGLE, nullptr, start, &error);
    if (!connection) {
        // The library's reason runs over several lines; its first says enough.
        std::string reason = error ? error : "no connection";
        reason = reason.substr(0, reason.find('\n'));
        logMessage("Speech: no speech service (%s); the game goes on without read-aloud, WARNING", reason.c_str());
    }
    std::free(error);
    return connection;
}

bool speak(SPDConnection* connection, const Utterance& utterance) {
    spd_cancel(connection);
    if (!utterance.language.empty())
        spd_set_language(connection, utterance.language.c_str());
    return spd_say(connection, SPD_TEXT, utterance.text.c_str()) >= 0;
}

// The next text, or nothing once the voice is gone.
std::optional<Utterance> waitForText(VoiceState& state) {
    std::unique_lock<std::mutex> hold(state.lock);
    state.busySince.reset();
    state.wake.wait(hold, [&] { return state.stopping || state.pending; });
    if (state.stopping)
        return std::nullopt;
    std::optional<Utterance> next = std::move(state.pending);
    state.pending.reset();
    state.busySince = Clock::now();
    return next;
}

// The voice's thread: it alone touches the connection.
void serve(VoiceState& state) {
    SPDConnection* connection = nullptr;
    bool unavailable = false;
    while (std::optional<Utterance> next = waitForText(state)) {
        if (unavailable)
            continue;
        if (!connection && !(connection = connect())) {
            unavailable = true;
            continue;
        }
        if (!speak(connection, *next)) {
            // The service went away: the next text connects again.
            logMessage("Speech: the speech service stopped answering, WARNING");
            spd_close(connection);
            connection = nullptr;
        }
    }
    if (connection)
        spd_close(connection);
    std::lock_guard<std::mutex> hold(state.lock);
    state.finished = true;
    state.done.notify_all();
}

class DispatcherVoice final : public SpeechVoice {
public:
    DispatcherVoice() {
        startThread([state = state_] { serve(*state); }).detach();
    }

    ~DispatcherVoice() override {
        std::unique_lock<std::mutex> hold(state_->lock);
        state_->stopping = true;
        state_->wake.notify_one();
        if (!state_->done.wait_for(hold, kFarewell, [this] { return state_->finished; }))
            logMessage("Speech: the speech service does not answer; its connection is left behind, WARNING");
    }

    void say(const std::string& text, const std::string& language) override {
        std::lock_guard<std::mutex> hold(state_->lock);
        state_->pending = Utterance{text, language};
        state_->wake.notify_one();
        if (!toldNoAnswer_ && state_->busySince && Clock::now() - *state_->busySince > kNoAnswer) {
            toldNoAnswer_ = true;
            logMessage("Speech: the speech service does not answer; read-aloud waits for it, WARNING");
        }
    }

private:
    std::shared_ptr<VoiceState> state_ = std::make_shared<VoiceState>();
    bool toldNoAnswer_ = false;
};

} // namespace

std::unique_ptr<SpeechVoice> makeSpeechVoice() { return std::make_unique<DispatcherVoice>(); }

} // namespace glint
