// A small game heard through the capture, which follows its frames: music
// that follows the scenes with its cross-fade, a looping effect mixed over
// it at the level of its category, effects that start late, fade in or
// play on through a scene switch, and a scene whose music file is missing.
#include "audio_analysis.h"
#include "game/game_folder.h"

#include <algorithm>

using namespace glint::test;

namespace {

double gainOf(int32_t millibels) { return std::pow(10.0, millibels / 2000.0); }
// The volume table's attenuation for a level of 0 to 100.
int32_t tableMb(int level) { return static_cast<int32_t>(-100.0 * std::log(level / 100.0) / std::log(0.92)); }

class SoundPlayTest : public GameFolderTest {
protected:
    void SetUp() override {
        commonFiles("BuildScreenW=320\r\nBuildScreenH=240\r\nBuildSupportMScene=1\r\nBuildForLUMO=1\r\n"
                    "global_music_volume=0.8\r\n",
                    "data/_interface/loading\r\ndata/startup\r\ndata/hall\r\ndata/cellar\r\n");
        scene("startup", R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 10},
                 "door": {"I": ["door.png"], "D": [40, 80], "X": 100, "Z": 5},
                 "bell": {"I": ["door.png"], "D": [40, 40], "X": -120, "Y": -80, "Z": 5},
                 "chimes": {"I": ["door.png"], "D": [40, 40], "X": -120, "Y": 80, "Z": 5},
                 "hummer": {"I": ["door.png"], "D": [40, 40], "X": -40, "Y": -80, "Z": 5},
                 "clock": {"I": ["door.png"], "D": [40, 40], "X": 40, "Y": -80, "Z": 5},
                 "organ": {"I": ["door.png"], "D": [40, 40], "X": -40, "Y": 80, "Z": 5}}})",
              "init {\n  set $door.goto_scene +hall\n  set #ambient *amb_wind\n  enable @leave\n  enable @ring\n"
              "  enable @chime\n  enable @hum\n  enable @strike\n  enable @swell\n  music *m_theme\n}\n"
              "action hum hand $hummer ? {\n  do {\n    sound *hum\n  }\n}\n"
              "action strike hand $clock ? {\n  do {\n    sound *gong 1 5.5\n  }\n}\n"
              "action swell hand $organ ? {\n  do {\n    sound *drone 0.5 0 5\n  }\n}\n"
              "action chime hand $chimes ? {\n  do {\n    sound *bell[]\n  }\n}\n"
              "action ring hand $bell ? {\n  do {\n    sound *beep 0.5\n  }\n}\n"
              "action leave hand $door ? {\n  do {\n    music *hall:m_hall 1\n    goto $door\n  }\n}\n");
        scene("hall", R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 10}}})",
              "init {\n  set #ambient *amb_rain\n}\n");
        scene("cellar", R"({"elements": {"bg": {"I": ["bg.png"], "D": [320, 240], "Z": 10}}})", "");
        image("data/startup/bg.png", "rgb(120,40,40)");
        image("data/startup/door.png", "rgb(200,160,60)");
        image("data/hall/bg.png", "rgb(40,90,120)");
        image("data/cellar/bg.png", "rgb(10,10,10)");
        file("data/startup/_sounds/_sounds.cfg",
             "m_theme=L\r\nbeep=0.5 L\r\namb_wind=L\r\nbell_1=\r\nbell_2=\r\nbell_3=\r\nhum=LX\r\ngong=\r\n"
             "drone=L\r\n");
        file("data/hall/_sounds/_sounds.cfg", "m_hall=L\r\namb_rain=L\r\n");
        ASSERT_TRUE(makeTone((game / "data/startup/_sounds/m_theme.ogg").string(), 44100, 2, 16, 1, 440));
        ASSERT_TRUE(makeTone((game / "data/startup/_sounds/beep.ogg").string(), 22050, 1, 16, 0.5, 880));
        ASSERT_TRUE(makeTone((game / "data/hall/_sounds/m_hall.ogg").string(), 44100, 2, 16, 1, 660));
        ASSERT_TRUE(makeTone((game / "data/startup/_sounds/amb_wind.ogg").string(), 22050, 1, 16, 0.5, 300));
        ASSERT_TRUE(makeTone((game / "data/hall/_sounds/amb_rain.ogg").string(), 22050, 1, 16, 0.5, 350));
        ASSERT_TRUE(makeTone((game / "data/startup/_sounds/hum.ogg").string(), 22050, 1, 16, 0.5, 990));
        ASSERT_TRUE(makeTone((game / "data/startup/_sounds/gong.ogg").string(), 22050, 1, 16, 0.5, 1100));
        ASSERT_TRUE(makeTone((game / "data/startup/_sounds/drone.ogg").string(), 22050, 1, 16, 0.5, 1200));
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(makeTone((game / ("data/startup/_sounds/bell_" + std::to_string(i) + ".ogg")).string(), 22050,
                                 1, 16, 0.15, 400 + 100 * i));
    }
    // The run with its mix captured; the stereo samples.
    std::vector<int16_t> playCaptured(int frames, const std::string& input, const std::string& environment = "") {
        std::filesystem::path capture = out / "capture.raw";
        std::filesystem::remove(capture);
        writeFile(out / "input.txt", input);
        CommandResult result =
            runCommand(environment + "GLINT_SOUND_CAPTURE=" + shellQuote(capture.string()) + " " +
                       shellQuote(playerPath()) + " " + shellQuote(game.str()) + " --headless --frames " +
                       std::to_string(frames) + " --input " + shellQuote((out / "input.txt").string()));
        EXPECT_EQ(result.status, 0) << result.err;
        log = result.err;
        return pcmOf(readFile(capture));
    }
    // The tone's amplitude in each 0.1 s window of the left channel.
    static std::vector<double> windows(const std::vector<int16_t>& pcm, double hz) {
        std::vector<double> out;
        for (size_t at = 0; at + 4410 <= pcm.size() / 2; at += 4410)
            out.push_back(toneAmplitude(channelOf(pcm, 0, at, at + 4410), hz));
        return out;
    }
    std::string log;
};

TEST_F(SoundPlayTest, MusicAndEffectsPlayAtTheLevelsOfTheirOptions) {
    std::vector<int16_t> pcm = playCaptured(700, "100 move 40 40\n110 click 40 40\n");
    ASSERT_GT(pcm.size(), 2 * 44100u / 2) << "half a second at least";
    // The level of each tone is the loudest 0.1 s window of the capture's
    // last second: the capture runs in real time, so on a busy machine its
    // end may already hold the silence of the player's exit.
    auto level = [&pcm](double hz) {
        size_t frames = pcm.size() / 2;
        double loudest = 0;
        for (size_t at = frames > 44100 ? frames - 44100 : 0; at + 4410 <= frames; at += 4410)
            loudest = std::max(loudest, toneAmplitude(channelOf(pcm, 0, at, at + 4410), hz));
        return loudest;
    };

    // Music: option 0.7 times the configuration's 0.8 is level 56; the
    // effect: its list volume 0.5, played at 0.5, times the sound option
    // 0.7 is 17.5, level 18.
    double music = 0.5 * 32767 * gainOf(tableMb(56)), beep = 0.5 * 32767 * gainOf(tableMb(18));
    EXPECT_NEAR(level(440), music, music * 0.05);
    EXPECT_NEAR(level(880), beep, beep * 0.05);
    // The ambient loop at the ambient option, level 70.
    double ambient = 0.5 * 32767 * gainOf(tableMb(70));
    EXPECT_NEAR(level(300), ambient, ambient * 0.05);
}

TEST_F(SoundPlayTest, TheMusicCrossFadesWhenTheSceneChanges) {
    std::vector<int16_t> pcm = playCaptured(1000, "350 click 260 120\n");
    size_t frames = pcm.size() / 2;
    ASSERT_GT(frames, 44100u);
    double music = 0.5 * 32767 * gainOf(tableMb(56));
    // Windows of 0.1 s: the first theme alone at full level, later the
    // old theme falling away, and at last the hall's theme alone at its
    // full level (the capture's very end is cut off by the player's exit).
    int firstTheme = -1, fading = -1, secondTheme = -1, window = 0;
    double rain = 0, wind = 0;
    for (size_t at = 0; at + 4410 <= frames; at += 4410, ++window) {
        std::vector<double> heard = channelOf(pcm, 1, at, at + 4410);
        double old = toneAmplitude(heard, 440), next = toneAmplitude(heard, 660);
        if (firstTheme < 0 && std::fabs(old - music) < music * 0.1 && next < music * 0.02)
            firstTheme = window;
        if (firstTheme >= 0 && fading < 0 && old > music * 0.1 && old < music * 0.7)
            fading = window;
        if (std::fabs(next - music) < music * 0.05 && old < music * 0.02) {
            secondTheme = window;
            rain = toneAmplitude(heard, 350);
            wind = toneAmplitude(heard, 300);
        }
    }
    EXPECT_GE(firstTheme, 0);
    EXPECT_GT(fading, firstTheme);
    EXPECT_GT(secondTheme, fading);
    // The hall's ambient took over from the study's.
    double ambient = 0.5 * 32767 * gainOf(tableMb(70));
    EXPECT_NEAR(rain, ambient, ambient * 0.05);
    EXPECT_LT(wind, ambient * 0.02);
}

TEST_F(SoundPlayTest, AnArrayOfSoundsPlaysItsItemsInTurn) {
    std::vector<int16_t> pcm = playCaptured(500, "150 click 40 200\n210 click 40 200\n270 click 40 200\n"
                                                 "330 click 40 200\n");
    // The bells one after the other, as 0.05 s windows hear them.
    std::vector<int> heard;
    for (size_t at = 0; at + 2205 <= pcm.size() / 2; at += 2205) {
        std::vector<double> window = channelOf(pcm, 0, at, at + 2205);
        for (int hz : {500, 600, 700})
            if (toneAmplitude(window, hz) > 1000 && (heard.empty() || heard.back() != hz))
                heard.push_back(hz);
    }
    EXPECT_EQ(heard, (std::vector<int>{500, 600, 700, 500}));
}

// Whatever the machine's load, the capture holds the game time of the
// run's frames, 10 ms each (less those the loading keeps out of the
// game's time), sample for sample the same in every run.
TEST_F(SoundPlayTest, TheCaptureFollowsTheGameTimeOfTheRun) {
    const std::string input = "100 move 40 40\n110 click 40 40\n";
    std::vector<int16_t> first = playCaptured(300, input);
    EXPECT_EQ(first.size() % (2 * 441), 0u) << "whole frames";
    EXPECT_GT(first.size(), 2 * 250 * 441u);
    EXPECT_LE(first.size(), 2 * 299 * 441u);
    EXPECT_GT(toneAmplitude(channelOf(first, 0), 440), 1000.0) << "the music is heard";
    EXPECT_TRUE(playCaptured(300, input) == first) << "a second run hears another mix";
}

// Effects at the sound option 0.7 and their own volume 1: level 70.
const double kEffect = 0.5 * 32767 * gainOf(tableMb(70));

TEST_F(SoundPlayTest, ASoundDelayedBeyondItsKeepAliveTimeStillPlays) {
    // The click asks for the gong 5.5 s later, longer than a silent sound
    // is held.
    std::vector<int16_t> pcm = playCaptured(800, "100 click 200 40\n");
    std::vector<double> theme = windows(pcm, 440), gong = windows(pcm, 1100);
    auto first = [](const std::vector<double>& levels, double above) {
        for (size_t i = 0; i < levels.size(); ++i)
            if (levels[i] > above)
                return static_cast<int>(i);
        return -1;
    };
    int music = first(theme, 1000), struck = first(gong, kEffect * 0.5);
    ASSERT_GE(music, 0);
    ASSERT_GE(struck, 0) << "the gong is heard";
    // 5.5 s after the click, which came after the theme began (within
    // the windows' tenth of a second).
    EXPECT_GE(struck - music, 54) << "not before its delay";
    EXPECT_NEAR(*std::max_element(gong.begin(), gong.end()), kEffect, kEffect * 0.05);
}

TEST_F(SoundPlayTest, AKeepOnStopSoundPlaysOnThroughASceneSwitch) {
    // The hum starts, then the door leads to the hall.
    std::vector<int16_t> pcm = playCaptured(700, "100 click 120 40\n200 click 260 120\n");
    std::vector<double> hall = windows(pcm, 660), hum = windows(pcm, 990);
    ASSERT_GT(hall.size(), 30u);
    // The last second that has the hall's theme (the capture's very end
    // may hold the silence of the player's exit).
    size_t end = hall.size();
    while (end > 0 && hall[end - 1] < 1000)
        --end;
    ASSERT_GT(end, 10u) << "the switch to the hall was heard";
    for (size_t i = end - 10; i < end; ++i)
        EXPECT_NEAR(hum[i], kEffect, kEffect * 0.05) << "window " << i << " of " << hum.size();
}

TEST_F(SoundPlayTest, ASlowFadeInRisesFromSilence) {
    // The drone rises to 0.5 over 5 s; the run hears its first 4 s.
    std::vector<int16_t> pcm = playCaptured(500, "100 click 120 200\n");
    std::vector<double> drone = windows(pcm, 1200);
    size_t start = 0;
    while (start < drone.size() && drone[start] < 30)
        ++start;
    ASSERT_LT(start + 25, drone.size()) << "the drone is heard";
    EXPECT_LT(drone[start + 5], drone[start + 15]);
    EXPECT_LT(drone[start + 15], drone[start + 25]);
    // It rises to level 35 (0.5 times the option 0.7) and is far from it
    // when the run ends, 3.5 s into the fade.
    double full = 0.5 * 32767 * gainOf(tableMb(35));
    EXPECT_LT(drone[start], full * 0.05);
    EXPECT_LT(*std::max_element(drone.begin(), drone.end()), full * 0.8);
}

TEST_F(SoundPlayTest, AMissingOrDamagedFileLeavesItsSoundSilentAndTheGameRunning) {
    std::filesystem::remove(game / "data/startup/_sounds/m_theme.ogg");
    file("data/startup/_sounds/beep.ogg", "OggS but not really");
    std::vector<int16_t> pcm = playCaptured(300, "100 click 40 40\n");
    std::vector<double> left = channelOf(pcm, 0, pcm.size() / 4);
    // Only the ambient's leakage is heard at the other pitches.
    EXPECT_LT(toneAmplitude(left, 440), 60.0);
    EXPECT_LT(toneAmplitude(left, 880), 60.0);
    EXPECT_GT(toneAmplitude(left, 300), 4000.0) << "the ambient loop plays on";
}

} // namespace
