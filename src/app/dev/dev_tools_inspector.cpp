// What the author's tools draw over the game: the inspector (hotspots of
// the active scene's tasks, the element under the pointer, the scene
// stack, the tasks and the hint engine's reasoning), the errors of scripts
// that did not compile, and the console.
#include "dev_tools.h"

#include "app/application.h"
#include "app/run/engine.h"
#include "game/focus/hotspot_outline.h"
#include "game/navigation/navigation.h"
#include "resource/images/texture.h"
#include "scene/elements/element.h"
#include "scene/geometry/element_geometry.h"
#include "scene/elements/element_visual.h"
#include "scene/scene.h"
#include "script/commands/commands.h"
#include "script/interpreter/interpreter.h"
#include "script/script_system.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace glint {

namespace {

constexpr uint32_t kWhite = devColour(255, 255, 255);
constexpr uint32_t kGrey = devColour(190, 190, 190);
constexpr uint32_t kHeading = devColour(255, 230, 120);
constexpr uint32_t kError = devColour(255, 90, 90);
// How deeply leadOf follows nested blocks inside a handler.
constexpr int kMaxOpenDepth = 16;

// Picks the colour of a hotspot's outline and its label. Click takes the default colour.
enum class HotspotKind { Click, Use, Look, Portal, Zoom };

uint32_t colourOf(HotspotKind kind) {
    switch (kind) {
    case HotspotKind::Use: return devColour(255, 160, 40);
    case HotspotKind::Look: return devColour(80, 200, 255);
    case HotspotKind::Portal: return devColour(255, 80, 255);
    case HotspotKind::Zoom: return devColour(255, 255, 60);
    default: return devColour(80, 255, 80);
    }
}

bool startsWith(const Symbol* name, const char* prefix) {
    // rfind with start 0 can match only at position 0, so this is a prefix test. A null name never
    // matches.
    return name && std::string(name->text).rfind(prefix, 0) == 0;
}

MScene* sceneIn(const Value& value) {
    // Null unless the value is a scene with a pointer that is an MScene.
    return value.is(ValueType::Scene) && value.pointer ? dynamic_cast<MScene*>(value.as<ScriptScene>()) : nullptr;
}

// What a handler leads to: goto (a portal) or opening a zoom zone.
HotspotKind leadOf(Block* block, int depth, HotspotKind found) {
    // found carries through the recursion. A goto anywhere returns Portal at once, whereas an open
    // of a zoom scene only records Zoom and keeps looking, so a later goto still wins.
    if (!block || depth > kMaxOpenDepth)
        return found;
    ScriptSystem& s = script();
    for (NodeRef ref = block->first; !ref.empty();) {
        Statement statement = s.store.statement(ref);
        if (statement.command() == KwGoto)
            return HotspotKind::Portal;
        // The open's first argument is read as a value and counts only if it is a scene flagged as
        // a zoom zone or zoom scene.
        if (statement.command() == KwOpen && statement.written() >= 1) {
            MScene* scene = sceneIn(readCell(*statement.arg(0)));
            if (scene && (scene->flags.zoomZone || scene->flags.zoomScene))
                found = HotspotKind::Zoom;
        }
        found = leadOf(statement.block(), depth + 1, found);
        ref = statement.info().next;
    }
    return found;
}

// Names come first, then the handler's body, then the interaction number. Example: a task named
// "zz_desk" whose handler contains goto is Zoom, because the name test runs before the body is
// walked.
HotspotKind kindOf(const ScriptTask* task) {
    const Symbol* element = task->element ? task->element->name : nullptr;
    if (startsWith(element, "portal_") || startsWith(task->name, "portal_"))
        return HotspotKind::Portal;
    if (startsWith(element, "zz_") || startsWith(task->name, "zz_"))
        return HotspotKind::Zoom;
    // Only script handlers have a statement body to walk. Other handlers fall through to the
    // interaction: 3 is Use, 2 is Look, anything else is Click.
    if (task->handler && task->handler->impl == FunctionImpl::Script) {
        HotspotKind lead = leadOf(script().store.statement(task->handler->body).block(), 0, HotspotKind::Click);
        if (lead != HotspotKind::Click)
            return lead;
    }
    return task->interaction == 3 ? HotspotKind::Use : task->interaction == 2 ? HotspotKind::Look : HotspotKind::Click;
}

// Every enabled task of the scene with an element, instances in place of
// their parent.
std::vector<ScriptTask*> enabledTasks(MScene& scene) {
    std::vector<ScriptTask*> tasks;
    auto add = [&tasks](ScriptTask* task) {
        if (task->state == TaskEnabled && task->element)
            tasks.push_back(task);
    };
    for (ScriptTask* task : scene.scope.tasks) {
        // A task with instances is replaced by its enabled instances and is never listed itself.
        // Tasks without an element are skipped.
        if (task->instances && !task->instances->items.empty())
            forEachTaskInstance(task, add);
        else
            add(task);
    }
    return tasks;
}

// The format attribute lets GCC and Clang check the arguments against the format. The result is
// cut to 511 characters.
std::string textf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string textf(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// "-" stands for no scene or a scene without a name.
const char* nameOf(const MScene* scene) { return scene && scene->name ? scene->name->text : "-"; }

const char* slotState(const LayerSlot& slot) {
    return slot.state == kSlotOpening ? "opening" : slot.state == kSlotClosing ? "closing" : "idle";
}

std::vector<std::string> stackLines(const MEngine& engine) {
    const MNavigation& n = *engine.navigation;
    static const char* const transitions[] = {"", " (fading in)", " (fading out)", " (switching)"};
    std::vector<std::string> lines{"scene stack"};
    // A state outside 0 to 3 is shown as no transition rather than indexing past the array.
    const int transition = n.transitionState >= 0 && n.transitionState <= 3 ? n.transitionState : 0;
    lines.push_back(textf("play +%s%s", nameOf(n.playScene), transitions[transition]));
    if (n.playScene && n.playScene->zoomSlot.shows())
        lines.push_back(textf(" zoom +%s %s %.2f", nameOf(n.playScene->zoomSlot.scene),
                               slotState(n.playScene->zoomSlot), n.playScene->zoomSlot.visibility));
    if (const LayerSlot* item = n.playItemSlot(); item && item->shows())
        lines.push_back(textf(" item +%s %s %.2f", nameOf(item->scene), slotState(*item), item->visibility));
    for (int layer = 0; layer < kSubSceneSlots; ++layer) {
        const LayerSlot& slot = n.subSlots[layer];
        // A layer is listed when it shows or when a scene waits to enter it.
        if (slot.shows() || slot.nextScene)
            lines.push_back(
                textf(" layer %d +%s %s %.2f", layer, nameOf(slot.scene), slotState(slot), slot.visibility));
    }
    lines.push_back(textf(" hud %s, over_hud %s", n.hudAllowed(0.5f) ? "shown" : "hidden",
                           n.hudAllowed(1.5f) ? "shown" : "hidden"));
    lines.push_back(textf("active +%s%s", nameOf(n.activeScene), n.waiting ? ", waiting" : ""));
    return lines;
}

std::vector<std::string> taskLines(MScene& scene) {
    std::vector<std::string> lines{textf("tasks of +%s", nameOf(&scene))};
    // Lists every task, not only enabled ones, with its blocker's name and state. Instances are
    // indented deeper under their parent.
    auto describe = [&lines](const ScriptTask* task, const char* indent) {
        std::string line = textf("%s@%s %s", indent, task->name ? task->name->text : "?", taskStateText(task->state));
        if (task->blocker)
            line += textf(", blocked by @%s (%s)", task->blocker->name ? task->blocker->name->text : "?",
                           taskStateText(task->blocker->state));
        lines.push_back(line);
    };
    for (ScriptTask* task : scene.scope.tasks) {
        describe(task, " ");
        if (task->instances)
            forEachTaskInstance(task, [&describe](ScriptTask* instance) { describe(instance, "   "); });
    }
    return lines;
}

std::vector<std::string> hintLines(const HintTrace& trace) {
    std::vector<std::string> lines;
    // The first line names the proposal: nothing, the single eligible task, or all eligible tasks
    // when there are several.
    if (trace.chosenList < 0) {
        lines.push_back("hint: nothing to propose");
    } else if (trace.eligible.size() == 1) {
        lines.push_back(textf("hint: %s (L%d)", hintTaskName(trace.eligible[0]).c_str(), trace.chosenList));
    } else {
        std::string names;
        for (const ScriptTask* task : trace.eligible)
            names += (names.empty() ? "" : ", ") + hintTaskName(task);
        lines.push_back(textf("hint: one of %s (L%d)", names.c_str(), trace.chosenList));
    }
    for (int list = 0; list < kHintLists; ++list) {
        std::string names;
        for (const ScriptTask* task : trace.lists[list])
            names += " " + hintTaskName(task);
        // "<" marks the chosen list. A non-empty list numbered above the chosen one is noted as
        // losing, so lower numbers win. Example: with list 1 chosen, a non-empty L3 reads "L3: ...
        // (a better list wins)".
        const char* mark = list == trace.chosenList ? " <" : trace.chosenList >= 0 && list > trace.chosenList &&
                                                               !trace.lists[list].empty()
                                                           ? " (a better list wins)"
                                                           : "";
        lines.push_back(textf("L%d:%s%s", list, names.empty() ? " -" : names.c_str(), mark));
    }
    // The trace's reasoning steps follow the list lines, in their order.
    lines.insert(lines.end(), trace.steps.begin(), trace.steps.end());
    return lines;
}

// The frontmost visible element of the scene under the pointer.
MElement* elementUnder(MScene& scene, float x, float y) {
    // The pointer is converted to scene coordinates. The first element in drawList order that is
    // visible, has cameraScene 0 and passes its hit test is returned.
    const PolygonPoint p = screenToScene(scene, x, y);
    for (MElement* element : scene.drawList)
        if (element && element->hasFlag(kElementVisible) && element->cameraScene == 0 && element->hitTest(p.x, p.y))
            return element;
    return nullptr;
}

// Where the tools write: their lettering grows with the game's height.
struct ToolsLayout {
    float screenW, screenH;
    int scale;
    float line, margin;

    // scale is screenH / 400 rounded, but at least 1. Example: 720 high gives 2 (1.8 rounded), so
    // a line is 18 pixels and the margin 4. A height of 300 gives 0.75, which rounds to 1.
    explicit ToolsLayout(const GameSettings& settings)
        : screenW(settings.screenW), screenH(settings.screenH),
          scale(std::max(1, static_cast<int>(std::lround(screenH / 400)))), line(DevCanvas::lineHeight(scale)),
          margin(2.0f * static_cast<float>(scale)) {}
    // Leaves a margin on both sides.
    float textWidth() const { return screenW - 2 * margin; }
};

std::string elementLine(MScene& scene, float x, float y) {
    MElement* e = elementUnder(scene, x, y);
    if (!e)
        return textf("pointer %.0f %.0f: no element of +%s", x, y, nameOf(&scene));
    const MTexture* image = e->visual ? e->visual->image.texture : nullptr;
    return textf("$%s at %.0f %.0f, %.0f x %.0f, z %.0f, image %s", e->name ? e->name->text : "?", e->absX, e->absY,
                  e->absW, e->absH, e->absZ, image && image->path ? image->path : "none");
}

} // namespace

void MDevTools::draw() {
    MEngine* engine = app_.engine();
    // Nothing draws, banner included, until the canvas has a texture.
    if (!canvas_.ready())
        return;
    const ToolsLayout layout(app_.settings);
    const float screenW = layout.screenW, screenH = layout.screenH;
    const int scale = layout.scale;
    const float line = layout.line, margin = layout.margin;
    // The inspector needs a started engine in phase 0 with navigation. Otherwise only the error
    // banner shows.
    const bool playing = engine && engine->phase == 0 && engine->started && engine->navigation;
    MScene* active = playing ? engine->activeScene() : nullptr;

    // Hotspots show on all three inspector pages. Only Scene and Hints add text.
    if (active && page_ != InspectorPage::Off) {
        // Hotspots of the tasks the player can use now.
        for (ScriptTask* task : enabledTasks(*active)) {
            auto* element = dynamic_cast<MElement*>(task->element);
            if (!element || !element->hasFlag(kElementVisible))
                continue;
            const uint32_t colour = colourOf(kindOf(task));
            // traceHotspot calls back once per outline edge, which is drawn 2 font pixels wide.
            // Its result is the top left where the name's label goes, one line above and kept
            // below the screen's top.
            const PolygonPoint topLeft = traceHotspot(
                *element,
                [&](PolygonPoint a, PolygonPoint b) {
                    canvas_.line(a.x, a.y, b.x, b.y, 2.0f * static_cast<float>(scale), colour);
                },
                {screenW, screenH});
            const float top = topLeft.y, left = topLeft.x;
            canvas_.label(left, std::max(0.0f, top - line), element->name ? element->name->text : "?", colour, scale);
        }
        std::vector<std::string> lines;
        if (page_ == InspectorPage::Scene) {
            lines = stackLines(*engine);
            const std::vector<std::string> tasks = taskLines(*active);
            lines.insert(lines.end(), tasks.begin(), tasks.end());
        } else if (page_ == InspectorPage::Hints) {
            lines = hintLines(hints_);
        }
        float y = margin;
        for (const std::string& text : lines) {
            // Stops two lines short of the bottom, so the text never reaches the element line.
            if (y + line > screenH - 2 * line)
                break;
            // The first line of a page is its heading.
            canvas_.label(margin, y, text, text == lines.front() ? kHeading : kWhite, scale);
            y += line;
        }
        // The bottom line tells what lies under the pointer, from the engine's input.
        canvas_.label(margin, screenH - line, elementLine(*active, engine->input.pointerX, engine->input.pointerY),
                      kGrey, scale);
    }

    // Scripts that did not compile: the game runs their last good text.
    // Each error keeps to the right edge and wraps, its place first.
    float y = margin;
    // Drawn on every page, even with the inspector off or the game not running. Errors stack down
    // from the top margin, each wrapped piece right-aligned to the widest piece of its error.
    for (const std::string& text : banner_) {
        const std::vector<std::string> pieces = DevCanvas::wrap(text, layout.textWidth(), scale);
        float widest = 0;
        for (const std::string& piece : pieces)
            widest = std::max(widest, DevCanvas::textWidth(piece, scale));
        for (const std::string& piece : pieces) {
            canvas_.label(screenW - widest - margin, y, piece, kError, scale);
            y += line;
        }
    }
}

// Over the pointer and its tooltip, which would hide what is typed.
void MDevTools::drawConsole() {
    if (!console_.open || !canvas_.ready())
        return;
    const ToolsLayout layout(app_.settings);
    const int scale = layout.scale;
    const float line = layout.line, margin = layout.margin;
    // The console takes half the screen's height in whole lines, at least 4. Example: 720 high at
    // scale 2 gives 20 rows of 18 pixels, starting at 360.
    const size_t rows = std::max<size_t>(4, static_cast<size_t>(layout.screenH / 2 / line));
    const float top = layout.screenH - static_cast<float>(rows) * line;
    canvas_.fill(0, top - margin, layout.screenW, layout.screenH - top + margin, devColour(0, 0, 0, 210));
    // The line being edited, cut into rows as it meets the edge; its cursor
    // may stand after the last character of a full row.
    const std::string prompt = "] " + console_.line;
    const size_t fits = DevCanvas::columns(layout.textWidth(), scale);
    // One row more than the full rows, so a prompt that exactly fills its rows gets an empty row
    // where the cursor stands. Example: fits 10 and a 10-byte prompt give 2 rows.
    const size_t promptRows = prompt.size() / fits + 1;
    const float promptTop = layout.screenH - static_cast<float>(promptRows) * line;
    for (size_t row = 0; row < promptRows; ++row)
        canvas_.text(margin, promptTop + static_cast<float>(row) * line, prompt.substr(row * fits, fits), kWhite,
                     scale);
    // 2 skips the "] " prefix. The cursor is a bar 5 x 1 font pixels at font row 7, just under the
    // glyphs. Example: cursor 10 with fits 10 falls on row 1, column 0.
    const size_t cursor = 2 + console_.cursor, cursorRow = cursor / fits;
    canvas_.fill(margin + DevCanvas::textWidth(prompt.substr(cursorRow * fits, cursor % fits), scale),
                 promptTop + static_cast<float>(cursorRow) * line + 7.0f * static_cast<float>(scale),
                 5.0f * static_cast<float>(scale), static_cast<float>(scale), kWhite);
    // The output lines that fit above it, the latest last, wrapped.
    std::vector<std::pair<std::string, uint32_t>> shown;
    // Rows left above the prompt; none when the prompt fills the console.
    const size_t room = rows > promptRows ? rows - promptRows : 0;
    // Walks the output newest first and each output line's pieces last first, so shown fills from
    // the bottom up until room runs out.
    for (auto it = console_.output.rbegin(); it != console_.output.rend() && shown.size() < room; ++it) {
        // Any output line containing "ERROR" is shown in the error colour.
        const uint32_t colour = it->find("ERROR") != std::string::npos ? kError : kGrey;
        const std::vector<std::string> pieces = DevCanvas::wrap(*it, layout.textWidth(), scale);
        for (auto piece = pieces.rbegin(); piece != pieces.rend() && shown.size() < room; ++piece)
            shown.emplace_back(*piece, colour);
    }
    float y = top;
    // shown is drawn reversed, oldest first, from the top of the console down.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it, y += line)
        canvas_.text(margin, y, it->first, it->second, scale);
}

} // namespace glint
