/*
 * Reads a video's playback options from its file name at construction, opens a player on load, and
 * sends pause and resume through hold. With a current clip manager the whole file goes to the clip
 * player as bytes; otherwise the engine's player opens the path with the global preload setting.
 * playing_ records whether the video was started, so pause holds any player while resume runs on
 * only started ones.
 */
#include "video.h"

#include "engine/video/clip_player.h"
#include "engine/video/video.h"
#include "resource/files/text_file.h"

#include <string_view>

namespace glint {

namespace {

bool preloadVideos = true;

// "_name_" anywhere in the file name, or "_name." before an extension.
bool hasTag(std::string_view file, std::string_view name) {
    // Example: name "loop" tries "_loop_" then "_loop."; "intro_loop.ogv" matches the second.
    for (char end : {'_', '.'}) {
        std::string tag = "_" + std::string(name) + end;
        if (file.find(tag) != std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace

void setVideoPlaybackPreload(bool preload) { preloadVideos = preload; }

MVideo::MVideo(const char* path) : MResource(ResourceKind::Video, path) {
    std::string_view file = path ? path : "";
    // With no slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is kept.
    file = file.substr(file.rfind('/') + 1);
    loop = hasTag(file, "loop");
    stackedAlpha = hasTag(file, "va");
    colorAlpha = hasTag(file, "ga");
}

MVideo::~MVideo() = default;

void MVideo::discard() {
    player_.reset();
    playing_ = false;
}

// The clip player, when the game chose it, takes the whole file at once.
std::unique_ptr<KMoviePlayer> MVideo::openPlayer() const {
    if (TheoraVideoManager* clips = TheoraVideoManager::current()) {
        MTextFile file;
        // An unreadable file gives no player, so hasPlayer stays false.
        if (!file.loadBinary(path))
            return nullptr;
        const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
        std::unique_ptr<KClipPlayer> clip =
            KClipPlayer::open(*clips, std::vector<unsigned char>(bytes, bytes + file.size()), stackedAlpha, colorAlpha);
        if (clip)
            clip->setAutoRestart(loop);
        return clip;
    }
    auto video = std::make_unique<KVideo>();
    if (!video->open(path, preloadVideos, loop, stackedAlpha, colorAlpha))
        return nullptr;
    return video;
}

void MVideo::load() {
    // Also clears playing_, so a reloaded video counts as not started until start or the loop rule
    // below runs.
    discard();
    player_ = openPlayer();
    if (!player_)
        return;
    // A looping video plays from the start; its element pauses it when it
    // does not want it.
    if (loop)
        start();
    else
        hold(true);
}

void MVideo::unload() { discard(); }

void MVideo::advanceClock(double seconds) {
    if (player_)
        player_->advanceClock(seconds);
}

void MVideo::start() {
    if (!player_)
        return;
    hold(false);
    playing_ = true;
}

void MVideo::stop() {
    if (!player_)
        return;
    hold(true);
    playing_ = false;
}

void MVideo::present(bool upload) {
    if (player_)
        player_->update(upload);
}

bool MVideo::frame(KMovieFrame& frame) const { return player_ && player_->frame(frame); }

void MVideo::restart() {
    if (player_)
        player_->restart();
}

bool MVideo::isPlaying() const { return playing_ && player_ && !player_->isDone(); }

double MVideo::length() const { return player_ ? player_->duration() : 0; }

void MVideo::pause() {
    if (player_)
        hold(true);
}

void MVideo::resume() {
    if (player_ && playing_)
        hold(false);
}

void MVideo::hold(bool held) {
    // player_ is dereferenced here without a check; each caller tests it first.
    if (held)
        player_->pause();
    else
        player_->resume();
}

} // namespace glint
