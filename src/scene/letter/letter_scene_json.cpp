/*
 * Turns the plain records that readLetterScene produced into pretty-printed JSON scene text,
 * together with the config lines and warnings that JSON text cannot carry. letterSceneToJson makes
 * one JsonSceneWriter. Its write() first sorts elements under their parents, then walks the
 * top-level elements recursively; for each one it emits the image, flags, sizes, channels, wave,
 * text, polygons and then its children. Groups are written after all elements. Sub-scenes and
 * instances become extraConfig lines. number() writes every float as the shortest decimal that the
 * JSON reader turns back into the same stored float.
 */
#include "letter_scene_json.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "resource/files/line_reader.h"
#include "resource/files/number.h"
#include "letter_scene.h"

namespace glint {

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// JSON scenes nest children at most this deep.
constexpr int kMaxJsonDepth = 256;

// One entry per channel, in the same index order as LetterElement::channels and the track table.
struct ChannelKey {
    const char* name;
    double scale; // what the JSON reader multiplies by
};

// Stored values are divided by scale to get JSON values, so Sx 1.0 is written as 100 and R 1.0 as
// 255.
constexpr ChannelKey kChannels[11] = {{"X", 1},         {"Y", 1},         {"Z", 1},         {"Sx", 0.01},
                                      {"Sy", 0.01},     {"An", 1},        {"A", 1},         {"R", 1.0 / 255},
                                      {"G", 1.0 / 255}, {"B", 1.0 / 255}, {"Em", 1}};
// Matches the defaults in LetterElement::channels; a channel with no keys that rests at its
// default gets no key at all.
constexpr float kChannelDefaults[11] = {0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1};

// The image fields of the I lines, later lines overriding what they give.
struct ImageFields {
    std::string path;
    double fps = 0;
    int firstFrame = 0;
    int delay = 0;                         // ticks
    double frameWidth = 1, frameHeight = 1; // fractions of the image
};

// Returns nullopt only when no spec has any token. Otherwise each later spec replaces the path and
// only those other fields it reaches, so an image line holding just a path keeps the earlier fps,
// frames and delay.
std::optional<ImageFields> imageFields(const std::vector<std::string>& specs) {
    std::optional<ImageFields> fields;
    for (const std::string& spec : specs) {
        // MTokenReader is handed a char pointer into this local copy, not into the stored spec.
        std::string text = spec;
        MTokenReader tokens(text.data());
        if (!tokens.next())
            continue;
        if (!fields)
            fields.emplace();
        fields->path = tokens.token;
        if (!tokens.next()) // the blend mode is the element's
            continue;
        if (tokens.next())
            fields->fps = parseNumber(tokens.token);
        if (tokens.next())
            fields->firstFrame = static_cast<int>(std::clamp<long long>(std::llround(parseNumber(tokens.token)), 0, 255));
        if (tokens.next()) {
            // The delay is read in seconds and kept in hundredths, clamped to ±32767 ticks: "0.25"
            // gives 25, and "500" gives 32767.
            double ticks = std::clamp(static_cast<double>(parseNumber(tokens.token)) * 100.0, -32767.0, 32767.0);
            fields->delay = static_cast<int>(std::llround(ticks));
        }
        if (tokens.next())
            fields->frameWidth = parseNumber(tokens.token);
        if (tokens.next())
            fields->frameHeight = parseNumber(tokens.token);
    }
    return fields;
}

// Writes one scene per instance. The children_, deferred_ and result_ members are filled only by
// write().
class JsonSceneWriter {
public:
    explicit JsonSceneWriter(const LetterScene& scene) : scene_(scene), writer_(buffer_) {
        writer_.SetIndent(' ', 2);
        writer_.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    }

    LetterSceneJson write() {
        // One child list per element, filled in file order, so siblings keep their creation order
        // inside their parent's "C" object.
        children_.assign(scene_.elements.size(), {});
        std::vector<int> top;
        for (size_t i = 0; i < scene_.elements.size(); ++i) {
            int parent = scene_.elements[i].parent;
            if (parent < 0)
                top.push_back(static_cast<int>(i));
            else
                children_[static_cast<size_t>(parent)].push_back(static_cast<int>(i));
        }

        writer_.StartObject();
        writer_.Key("elements");
        writer_.StartObject();
        // deferred_ is walked by index after this loop because element() can append to it while it
        // is being walked.
        for (int index : top)
            element(index, 0);
        // Children nested deeper than JSON allows stand at the top instead.
        for (size_t i = 0; i < deferred_.size(); ++i)
            element(deferred_[i], 0);
        writer_.EndObject();
        // The "groups" key is left out entirely when the file declared no groups.
        if (!scene_.groups.empty())
            groups();
        writer_.EndObject();

        // Example: sub-scene "attic" becomes "scene:root=attic", and instance slot/chest becomes
        // "instance:slot=chest".
        for (const std::string& name : scene_.subScenes)
            result_.extraConfig.push_back("scene:root=" + name);
        for (const LetterInstance& instance : scene_.instances)
            result_.extraConfig.push_back("instance:" + instance.element + "=" + instance.scene);
        result_.json = std::string(buffer_.GetString(), buffer_.GetSize()) + "\n";
        // The collected result is handed over by move.
        return std::move(result_);
    }

private:
    // Warnings name the element, so copies that share one visual can each warn about the same
    // visual data.
    void warn(const LetterElement& element, const std::string& what) {
        result_.warnings.push_back("element " + element.name + ": " + what);
    }

    // JSON has no infinities: a number too large for a float stays the
    // largest float, and what is not a number is 0.
    // value is stored as a float that the JSON reader makes by multiplying
    // by scale: the shortest decimal that gives it back is written.
    void number(double value, double scale = 1) {
        // A NaN becomes 0, and the clamp stops the float cast below from producing an infinity.
        if (std::isnan(value))
            value = 0;
        value = std::clamp(value, -3.4028234663852886e38, 3.4028234663852886e38);
        const float stored = static_cast<float>(value * scale);
        char text[64];
        int length = 0;
        bool found = false;
        // Example: value 0.1, scale 1: "0" reads back as 0, not 0.1f, and "0.1" matches, so "0.1"
        // is written. For Sx, the value is 100 with scale 0.01, and "100" gives 1.0f. Values that
        // nine decimals cannot reproduce, such as 1e-12, fall back to %.17g.
        for (int decimals = 0; decimals <= 9 && !found; ++decimals) {
            length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
            found = static_cast<float>(std::strtod(text, nullptr) * scale) == stored;
        }
        if (!found)
            length = std::snprintf(text, sizeof text, "%.17g", value);
        // RawValue puts the text into the output exactly as formatted, marked as a number.
        writer_.RawValue(text, static_cast<size_t>(length), rapidjson::kNumberType);
    }

    void element(int index, int depth) {
        const LetterElement& source = scene_.elements[static_cast<size_t>(index)];
        // Copies share a visual, so every copy writes that visual's image, tracks, wave and
        // polygons again under its own name.
        const LetterVisual& visual = scene_.visuals[static_cast<size_t>(source.visual)];
        writer_.Key(source.name.c_str(), static_cast<rapidjson::SizeType>(source.name.size()));
        writer_.StartObject();
        image(source, visual);
        // "F" is written only when some inherit bit is clear. Characters 4, 6 and 8 are the third,
        // fourth and fifth fields; the first two always stay 0. With only angle inherited, the
        // string is "0,0,1,0,0".
        if ((visual.switches & kVisualInheritAll) != kVisualInheritAll) {
            std::string flags = "0,0,0,0,0";
            flags[4] = visual.switches & kVisualInheritAngle ? '1' : '0';
            flags[6] = visual.switches & kVisualInheritScaleX ? '1' : '0';
            flags[8] = visual.switches & kVisualInheritScaleY ? '1' : '0';
            writer_.Key("F");
            writer_.String(flags.c_str());
        }
        // Only the sizes given: the camera takes the screen's for a zero.
        size_t sizes = source.pivotX != 0.5f || source.pivotY != 0.5f ? 4
                       : visual.heightGiven                             ? 2
                       : visual.widthGiven                              ? 1
                                                                        : 0;
        // "D" is cut to the shortest array that still says everything. A pivot off centre forces
        // all four values; otherwise a given height writes [w,h], a given width alone writes [w],
        // and nothing given writes no key. Example: width 320 only, pivot centred, gives
        // "D":[320].
        if (sizes > 0) {
            const float values[] = {visual.width, visual.height, source.pivotX, source.pivotY};
            writer_.Key("D");
            writer_.StartArray();
            for (size_t i = 0; i < sizes; ++i)
                number(values[i]);
            writer_.EndArray();
        }
        channels(source, visual);
        wave(visual);
        text(source);
        polygons(source, visual);
        const std::vector<int>& children = children_[static_cast<size_t>(index)];
        if (!children.empty()) {
            // Children of an element at depth kMaxJsonDepth go to deferred_ and are written at top
            // level with depth 0, so their own children nest again under them.
            if (depth >= kMaxJsonDepth) {
                warn(source, "its children are nested deeper than JSON scenes allow and lose it as parent");
                deferred_.insert(deferred_.end(), children.begin(), children.end());
            } else {
                writer_.Key("C");
                writer_.StartObject();
                for (int child : children)
                    element(child, depth + 1);
                writer_.EndObject();
            }
        }
        writer_.EndObject();
    }

    void image(const LetterElement& source, const LetterVisual& visual) {
        // With no image line, only a non-zero blend mode is written, as "i". With one, the blend
        // sits second in the seven-field "I" array.
        std::optional<ImageFields> fields = imageFields(visual.imageSpecs);
        if (!fields) {
            if (source.blendMode != 0) {
                writer_.Key("i");
                writer_.Int(source.blendMode);
            }
            return;
        }
        writer_.Key("I");
        writer_.StartArray();
        writer_.String(fields->path.c_str(), static_cast<rapidjson::SizeType>(fields->path.size()));
        writer_.Int(source.blendMode);
        number(fields->fps);
        writer_.Int(fields->firstFrame);
        writer_.Int(fields->delay);
        number(fields->frameWidth);
        number(fields->frameHeight);
        writer_.EndArray();
    }

    // Each keyed channel is written as [time, value] pairs. start becomes the earliest negative
    // key time and loop the latest positive one, in seconds: keys at -50 and 300 give start 0.5
    // and loop 3.0. These are compared with the visual's recorded times.
    void channels(const LetterElement& source, const LetterVisual& visual) {
        float start = 0, loop = 0;
        for (size_t channel = 0; channel < 11; ++channel) {
            const MKeyTrack& track = visual.tracks[channel];
            const double scale = kChannels[channel].scale;
            if (track.count() > 0) {
                writer_.Key(kChannels[channel].name);
                writer_.StartArray();
                for (int k = 0; k < track.count(); ++k) {
                    writer_.StartArray();
                    writer_.Int(track.times[static_cast<size_t>(k)]);
                    // Divided by scale so that number() prints the JSON-scale value: a red key of
                    // 0.5 is written as 127.5.
                    number(track.values[static_cast<size_t>(k)] / scale, scale);
                    writer_.EndArray();
                }
                writer_.EndArray();
                auto [smallest, largest] = std::minmax_element(track.times.begin(), track.times.end());
                start = std::max(start, -std::min(0.0f, static_cast<float>(*smallest)) / 100.0f);
                loop = std::max(loop, std::max(0.0f, static_cast<float>(*largest)) / 100.0f);
                // In JSON a track's first key is also the channel's resting value, so a different
                // rest cannot be kept and is only reported.
                if (track.values.front() != source.channels[channel])
                    warn(source, std::string("channel ") + kChannels[channel].name +
                                     " rests elsewhere than its first key, which JSON cannot say");
            } else if (source.channels[channel] != kChannelDefaults[channel]) {
                writer_.Key(kChannels[channel].name);
                number(source.channels[channel] / scale, scale);
            }
        }
        if (start != visual.startTime || loop != visual.loopTime)
            warn(source, "its start and loop times follow from keys that no track holds, which JSON cannot say");
    }

    void wave(const LetterVisual& visual) {
        const uint16_t pins = kVisualWavePinFirstColumn | kVisualWavePinLastColumn | kVisualWavePinFirstRow |
                              kVisualWavePinLastRow;
        // "S" is skipped only when the columns, rows, speeds, amounts and all four pin bits hold
        // their defaults.
        if (visual.waveColumns == 0 && visual.waveRows == 0 && visual.waveSpeedX == 1.0f &&
            visual.waveAmountX == 0.5f && visual.waveSpeedY == 1.0f && visual.waveAmountY == 0.5f &&
            (visual.switches & pins) == 0)
            return;
        writer_.Key("S");
        writer_.StartArray();
        writer_.Int(visual.waveColumns);
        number(visual.waveSpeedX);
        number(visual.waveAmountX);
        writer_.Int(visual.waveRows);
        number(visual.waveSpeedY);
        number(visual.waveAmountY);
        // The JSON order of the pins puts the last row before the first.
        for (uint16_t pin : {kVisualWavePinFirstColumn, kVisualWavePinLastColumn, kVisualWavePinLastRow,
                             kVisualWavePinFirstRow})
            writer_.Int(visual.switches & pin ? 1 : 0);
        writer_.EndArray();
    }

    void text(const LetterElement& source) {
        bool white = source.textColor[0] == 255 && source.textColor[1] == 255 && source.textColor[2] == 255;
        // "T" is written when any of font 0, align 17, white colour or no outline differs; the
        // whole six-value array goes out.
        if (source.font != 0 || source.textAlign != 17 || !white || source.outline) {
            writer_.Key("T");
            writer_.StartArray();
            writer_.Int(source.font);
            writer_.Int(source.textAlign);
            for (uint8_t colour : source.textColor)
                writer_.Int(colour);
            writer_.Int(source.outline ? 1 : 0);
            writer_.EndArray();
        }
        if (source.textKey) {
            writer_.Key("Tk");
            writer_.String(source.textKey->c_str(), static_cast<rapidjson::SizeType>(source.textKey->size()));
        }
    }

    // Two passes, "Hs" then "As", put every hotspot before every exclusion. Each polygon is
    // written with its declared count of points and y negated back.
    void polygons(const LetterElement& source, const LetterVisual& visual) {
        bool hotspot = false;
        for (const char* key : {"Hs", "As"}) {
            PolygonKind kind = key[0] == 'H' ? PolygonKind::Hotspot : PolygonKind::Exclusion;
            bool opened = false;
            for (const LetterPolygon& polygon : visual.polygons) {
                if (polygon.kind != kind)
                    continue;
                if (!opened) {
                    writer_.Key(key);
                    writer_.StartArray();
                    opened = true;
                }
                hotspot = hotspot || kind == PolygonKind::Hotspot;
                writer_.StartArray();
                for (int i = 0; i < polygon.count; ++i) {
                    // Points past those read are written as zero, as the loader also fills them.
                    PolygonPoint point = static_cast<size_t>(i) < polygon.points.size()
                                             ? polygon.points[static_cast<size_t>(i)]
                                             : PolygonPoint{};
                    writer_.StartArray();
                    number(point.x);
                    number(-point.y);
                    writer_.EndArray();
                }
                writer_.EndArray();
            }
            if (opened)
                writer_.EndArray();
        }
        if (!visual.polygons.empty() && !visual.polygonsFinished)
            warn(source, "its polygons are incomplete; the JSON form grows and measures them");

        // JSON finishes the polygons after the last of them, putting the hint
        // on their centre when one is a hotspot; Hh written after them wins.
        const bool letterCentre = visual.polygonsFinished && hotspot;
        int axes = 0;
        if (letterCentre)
            axes = visual.hintSetY ? 2 : visual.hintSetX ? 1 : 0;
        else if (hotspot || visual.hintOffsetX != 0 || visual.hintOffsetY != 0)
            axes = 2;
        if (axes == 0)
            return;
        writer_.Key("Hh");
        writer_.StartArray();
        // Offsets are kept in sixteenths of a pixel: 24 is written as 1.5.
        number(visual.hintOffsetX / 16.0);
        if (axes == 2)
            number(visual.hintOffsetY / 16.0);
        writer_.EndArray();
    }

    // Each group is an array of member names, in the order of the c lines.
    void groups() {
        writer_.Key("groups");
        writer_.StartObject();
        for (const LetterGroup& group : scene_.groups) {
            writer_.Key(group.name.c_str(), static_cast<rapidjson::SizeType>(group.name.size()));
            writer_.StartArray();
            for (int member : group.members) {
                const std::string& name = scene_.elements[static_cast<size_t>(member)].name;
                writer_.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
            }
            writer_.EndArray();
        }
        writer_.EndObject();
    }

    const LetterScene& scene_;
    rapidjson::StringBuffer buffer_;
    Writer writer_;
    // Indexed by element position; a list holds the positions of that element's children.
    std::vector<std::vector<int>> children_;
    // Positions of children cut off by the depth limit, still waiting to be written at top level.
    std::vector<int> deferred_;
    LetterSceneJson result_;
};

} // namespace

// A temporary writer does the whole conversion.
LetterSceneJson letterSceneToJson(const LetterScene& scene) { return JsonSceneWriter(scene).write(); }

} // namespace glint
