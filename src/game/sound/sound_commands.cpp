/*
 * Binds the script keywords music, ambient, sound and voice, and the start, stop and reset control
 * of sounds, to the sound player passed to registerSoundCommands. Each command turns its first
 * argument into a scene sound, reads optional numbers (seconds become ticks of a hundredth) and
 * passes them to the player. With no player held, or an argument that is not a scene sound, a
 * command does nothing and returns 0.
 */
#include "sound_commands.h"

#include "sound_player.h"
#include "resource/sound/sound_file.h"
#include "scene/sound/scene_sound.h"
#include "scene/sound/sound_control.h"
#include "script/values/array_object.h"
#include "script/commands/commands.h"

#include <cmath>

namespace glint {

namespace {

// The player every command acts on; while it is null each command returns without effect.
MSoundPlayer* served = nullptr;

// Null unless value is a non-null Sound whose object is a scene sound.
MSceneSound* soundOf(const Value& value) {
    if (!value.is(ValueType::Sound) || !value.pointer)
        return nullptr;
    return dynamic_cast<MSceneSound*>(value.as<ScriptSound>());
}

// A missing or non-numeric argument gives fallback, so trailing arguments may be left out.
float numberAt(const Value* args, int count, int index, float fallback) {
    return index < count && args[index].isNumber() ? static_cast<float>(args[index].number) : fallback;
}

// Seconds as ticks, rounded.
int32_t ticksAt(const Value* args, int count, int index) {
    // For example, 1.5 seconds gives 150 ticks; a missing argument gives 0.
    return static_cast<int32_t>(std::lround(numberAt(args, count, index, 0) * 100));
}

// An array target plays its items one after the other: the array's
// "Sound_auto_play_index" moves on and wraps to the first.
MSceneSound* nextOfArray(const Value& target) {
    auto* array = target.as<ArrayObject>();
    if (!array || array->count() == 0)
        return nullptr;
    Value* cell = array->members.get(sym::Sound_auto_play_index());
    int32_t index = cell && cell->isNumber() ? static_cast<int32_t>(std::lround(cell->number)) : 0;
    // The index steps by one and returns to 1 once it reaches the count: with three items, a
    // missing index gives 1, then 2, 3, then 1 again.
    index = index >= array->count() ? 1 : index + 1;
    array->members.set(sym::Sound_auto_play_index(), Value::fromNumber(index));
    Value* item = array->at(index);
    return item ? soundOf(*item) : nullptr;
}

uint32_t commandMusic(Value* args, int count) {
    if (served)
        served->requestMusic(soundOf(args[0]), numberAt(args, count, 1, 0));
    return 0;
}

uint32_t commandAmbient(Value* args, int) {
    if (served)
        served->switchAmbient(soundOf(args[0]));
    return 0;
}

uint32_t commandSound(Value* args, int count) {
    // A non-null array plays its next item; any other argument must itself be a scene sound.
    MSceneSound* sound = args[0].is(ValueType::Array) && args[0].pointer ? nextOfArray(args[0]) : soundOf(args[0]);
    if (served && sound)
        served->playSound(*sound, numberAt(args, count, 1, 1), ticksAt(args, count, 2), ticksAt(args, count, 3));
    return 0;
}

uint32_t commandVoice(Value* args, int count) {
    MSceneSound* sound = soundOf(args[0]);
    if (served && sound)
        served->playVoice(*sound, numberAt(args, count, 1, 1), ticksAt(args, count, 2));
    return 0;
}

// start plays the sound at its full level; stop and reset stop it at once.
void soundPlayControl(ScriptSound* target, SoundPlayCommand command) {
    auto* sound = dynamic_cast<MSceneSound*>(target);
    if (!served || !sound)
        return;
    if (command == SoundPlayCommand::Start)
        served->playSound(*sound, 1, 0, 0);
    else
        served->stopNow(*sound);
}

} // namespace

void registerSoundCommands(MSoundPlayer* player) {
    served = player;
    // The play control is set or cleared together with served.
    setSoundPlayControl(player ? soundPlayControl : nullptr);
    if (!player)
        return;
    // Keywords are registered only when a player is given.
    registerKeyword(KwMusic, "music", commandMusic, 2, 0);
    registerKeyword(KwAmbient, "ambient", commandAmbient, 1, 0);
    registerKeyword(KwSound, "sound", commandSound, 4, 0);
    registerKeyword(KwVoice, "voice", commandVoice, 3, 0);
}

} // namespace glint
