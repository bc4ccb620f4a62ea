// The level a sound plays at, and the player's construction.
#include "sound_player.h"

#include "engine/sound/sound_object.h"
#include "game/navigation/navigation.h"
#include "resource/config/configuration.h"
#include "resource/resource_manager.h"
#include "resource/sound/sound_file.h"
#include "scene/scene.h"
#include "scene/sound/scene_sound.h"

#include <cmath>
#include <string_view>

namespace glint {

namespace {

// Any value that is not a number, an unset one included, gives the fallback.
float numberOr(const Value& value, float fallback) {
    return value.isNumber() ? static_cast<float>(value.number) : fallback;
}

} // namespace

MSoundPlayer::MSoundPlayer(MResourceManager& resources, const VolumeOptions& options, const MConfiguration& gameConfig,
                           MNavigation& navigation)
    : resources_(resources), options_(options), gameConfig_(gameConfig), navigation_(navigation) {}

// Stops each file still listed as playing, and the current music, so none keeps sounding once the
// player is gone.
MSoundPlayer::~MSoundPlayer() {
    for (MSoundFile* file : playingSounds_)
        file->stop();
    if (currentMusic_)
        currentMusic_->file->stop();
}

// Scripts get these members by address, so their writes reach the same values that categoryLevel
// and updateMusicVolume read.
void MSoundPlayer::bind(Scope& global) {
    declareVariable(global, KindPlain, "Global_music_volume", &globalMusic_);
    declareVariable(global, KindPlain, "Global_ambient_volume", &globalAmbient_);
    declareVariable(global, KindPlain, "Global_sound_volume", &globalSound_);
    declareVariable(global, KindPlain, "Global_voice_volume", &globalVoice_);
    declareVariable(global, KindPlain, "Music", &music_);
}

// An option times the game configuration's global factor for it.
float MSoundPlayer::factor(const Value& option, const char* key) const {
    // A missing or non-numeric global factor counts as 1, but a non-numeric option counts as 0 and
    // silences the category. Example: option 0.8 with global factor 0.5 gives 0.4.
    const Value* global = gameConfig_.find(intern(key));
    return numberOr(option, 0) * (global ? numberOr(*global, 1) : 1);
}

MSoundFile* MSoundPlayer::currentAmbient() const { return static_cast<MSoundFile*>(navigation_.currentAmbient); }

// A sound that is not music, scaled by its category: its own "volume_type"
// or the category its name gives it.
float MSoundPlayer::categoryLevel(const MSoundFile& file) const {
    std::string_view type = file.isAmbient ? "ambient" : file.isVoice ? "voice" : "sound";
    if (file.owner) {
        const Value* own = file.owner->members.get(sym::volume_type());
        // An empty or non-string volume_type keeps the category from the flags; an unknown
        // non-empty one is not scaled and gives 1.
        if (own && own->isString() && !own->symbol()->view().empty())
            type = own->symbol()->view();
    }
    if (type == "music")
        return numberOr(globalMusic_, 0) * factor(options_.music, "global_music_volume");
    if (type == "ambient")
        return numberOr(globalAmbient_, 0) * factor(options_.ambient, "global_ambient_volume");
    if (type == "voice")
        return numberOr(globalVoice_, 0) * factor(options_.voice, "global_voice_volume");
    if (type == "sound")
        return numberOr(globalSound_, 0) * factor(options_.sound, "global_sound_volume");
    return 1;
}

// Loops of the scenes behind an opening zoom or item scene fall back, and
// the opening scene's own loops rise with it.
float MSoundPlayer::backgroundLevel(const MSoundFile& file) const {
    // Only looping scene sounds that are neither ambient nor kept on stop can dim, and only while
    // there is a play scene.
    if (!file.loop || file.isAmbient || file.keepOnStop || !file.owner || !navigation_.playScene)
        return 1;
    const Value* configured = gameConfig_.find(sym::background_volume());
    float background = configured ? numberOr(*configured, 0.5f) : 0.5f;
    const MScene* own = file.owner->owner();
    float level = 1;
    const LayerSlot* zoom = &navigation_.playScene->zoomSlot;
    for (const LayerSlot* slot : {zoom, navigation_.playItemSlot()}) {
        if (!slot || !slot->scene)
            continue;
        // The owner's own scene follows its slot's visibility; any other scene except the one
        // named sym::game() drops by visibility times background. Example: visibility 1 and
        // background 0.5 give 0.5, and two such open slots give 0.25.
        if (own == slot->scene)
            level *= slot->visibility;
        else if (own && own->name != sym::game())
            level *= 1 - slot->visibility * background;
    }
    return level;
}

// file.level keeps the unscaled level that fades work on. Example: volume 1, level 0.5, category
// 0.8, visibility and background 1 give 0.4, stored as 40.
void MSoundPlayer::applySoundLevel(MSoundFile& file, float level) {
    if (!file.sound)
        return;
    file.level = level;
    float v = file.volume * level;
    // Music's category is already folded into the level passed in by updateMusicVolume.
    if (!file.isMusic)
        v *= categoryLevel(file);
    // The current ambient, while it is not changing, and sounds kept on stop, ignore the
    // navigation's visibility.
    bool unchangedAmbient = &file == currentAmbient() && !navigation_.ambientChange;
    if (!file.keepOnStop && !unchangedAmbient)
        v *= navigation_.visibility;
    v *= backgroundLevel(file);
    file.sound->volume = static_cast<int32_t>(std::lround(v * 100));
    if (file.sound->isPlaying())
        file.sound->applyVolume();
}

} // namespace glint
