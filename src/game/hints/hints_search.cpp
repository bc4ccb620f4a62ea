// The hint search: from the HUD and the active scene through portals and
// openable scenes, then the items in the inventory, then the choice among
// the best candidates.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/system/numbers.h"
#include "hints.h"
#include "game/inventory/inventory.h"
#include "game/navigation/navigation.h"
#include "scene/elements/element.h"
#include "scene/scene.h"
#include "scene/scene_registry.h"
#include "script/commands/commands.h"
#include "script/interpreter/interpreter.h"
#include "script/script_system.h"

namespace glint {

namespace {

// A scene whose is_blocked cell holds a number above this is never queued.
constexpr double kBlockedScene = 0.001;
constexpr int kMaxOpenDepth = 16; // nesting of if and for blocks searched for open and close

// A null cell or a non-number never counts as above the limit.
bool numberAbove(const Value* cell, double limit) { return cell && cell->isNumber() && cell->number > limit; }
bool numberAtLeast(const Value& cell, double limit) { return cell.isNumber() && cell.number >= limit; }

MScene* sceneOf(const Value& value) {
    if (!value.is(ValueType::Scene) || !value.pointer)
        return nullptr;
    return dynamic_cast<MScene*>(value.as<ScriptScene>());
}

// Only main, zoom, zoom zone and item scenes count as scenes a handler opens.
bool opensAsHintTarget(const MScene* scene) {
    return scene && (scene->flags.main || scene->flags.zoomScene || scene->flags.zoomZone || scene->flags.item);
}

// Whether a statement of the block (or of a block inside it) is one that
// found accepts.
template <class Found>
bool anyStatement(Block* block, int depth, const Found& found) {
    // Blocks nested deeper than kMaxOpenDepth are not examined, so an open or close inside them is
    // not seen.
    if (!block || depth > kMaxOpenDepth)
        return false;
    ScriptSystem& s = script();
    for (NodeRef ref = block->first; !ref.empty();) {
        Statement statement = s.store.statement(ref);
        // Depth-first: each statement is tested before the block it holds, and the walk stops at
        // the first one accepted.
        if (found(statement) || anyStatement(statement.block(), depth + 1, found))
            return true;
        ref = statement.info().next;
    }
    return false;
}

// The first scene an open statement of the block names.
MScene* openedIn(Block* block) {
    MScene* opened = nullptr;
    anyStatement(block, 0, [&opened](Statement& statement) {
        if (statement.command() != KwOpen || statement.written() < 1)
            return false;
        // The first argument is read as a cell; anything but a non-null scene gives null.
        opened = sceneOf(readCell(*statement.arg(0)));
        if (!opensAsHintTarget(opened))
            opened = nullptr;
        // Rejecting a scene that is not a hint target lets the walk go on to a later open
        // statement.
        return opened != nullptr;
    });
    return opened;
}

bool closesIn(Block* block) {
    return anyStatement(block, 0, [](Statement& statement) { return statement.command() == KwClose; });
}

const char* elementName(const ScriptTask* task) {
    return task && task->element && task->element->name ? task->element->name->text : "";
}

// A portal back to the scene the player came from.
bool leadsBack(const ScriptTask* task, const MScene* previous) {
    const char* name = elementName(task);
    // Needs "portal_" followed by exactly the previous scene's name, e.g. element "portal_cellar"
    // when the previous scene is named "cellar".
    return previous && previous->name && std::strncmp(name, "portal_", 7) == 0 &&
           std::strcmp(name + 7, previous->name->text) == 0;
}

} // namespace

MHints::MHints(MSceneRegistry& scenes, MNavigation& navigation, MInventory& inventory)
    : scenes_(scenes), navigation_(navigation), inventory_(inventory) {}

MHints::~MHints() = default;

void MHints::clearLists() {
    for (std::vector<ScriptTask*>& entries : lists_)
        entries.clear();
    rated_.clear();
    waysOut_.clear();
}

MScene* MHints::leadsTo(ScriptTask* task, bool& near) const {
    const char* name = elementName(task);
    // The rest of the element name is looked up as a scene; when no scene has that name, the
    // handler is still examined.
    if (std::strncmp(name, "portal_", 7) == 0) {
        if (MScene* scene = scenes_.find(intern(name + 7))) {
            near = false;
            return scene;
        }
    }
    // Only script handlers are read; an open statement wins over closing a zoom zone.
    if (task->handler && task->handler->impl == FunctionImpl::Script) {
        Block* body = script().store.statement(task->handler->body).block();
        if (MScene* scene = openedIn(body)) {
            near = true;
            return scene;
        }
        if (MScene* parent = zoneLeftBy(*task, body)) {
            near = false;
            return parent;
        }
    }
    return nullptr;
}

// A zoom zone is left as it was entered: the player closes it and is back
// in its parent scene, where the portals to the other rooms are. The way
// out is an action of the scenes the search began in whose handler closes
// (a hintable task that closes is work to do here, and is weighed as such).
MScene* MHints::zoneLeftBy(const ScriptTask& task, Block* body) const {
    const MScene* zone = zoneShown();
    // The way out counts only while a zoom zone is shown, outside the glitter request, while a
    // start scene is being searched (no through task), for a task that is not hintable and whose
    // handler closes.
    if (!zone || glitter_ || !inRecord_ || current_.through || task.hintable || !closesIn(body))
        return nullptr;
    return zone->parent;
}

const MScene* MHints::zoneShown() const {
    const MScene* active = navigation_.activeScene;
    return active && active->flags.zoomZone && active->parent ? active : nullptr;
}

bool MHints::visited(const MScene* scene) const {
    return std::any_of(visited_.begin(), visited_.end(), [scene](const Record& r) { return r.scene == scene; });
}

// The way to the scene is the task that started the way from the scenes
// the search began in.
void MHints::queueScene(MScene* scene, ScriptTask* task, bool near) {
    // Outside searchRecord nothing is queued, since there is no current record to credit.
    if (!inRecord_)
        return;
    if (numberAbove(scene->readBack.isBlocked, kBlockedScene)) {
        noteLeading(task, scene, "is_blocked");
        return;
    }
    if (visited(scene)) {
        noteLeading(task, scene, "searched already");
        return;
    }
    noteLeading(task, scene, near ? "to search next" : "to search later");
    // The record keeps the first task taken from the start scenes, e.g. portal A in the start
    // scene leads to B, and a task in B leads to C: C is queued with A as its way.
    Record record{current_.through ? current_.through : task, scene};
    (near ? near_ : far_).push_back(record);
    // Only far leads found directly in the start scenes count as a way out.
    if (!near && !current_.through) {
        foundWayOut_ = true;
        if (const MScene* zone = zoneShown(); zone && scene == zone->parent)
            waysOut_.push_back(task);
    }
}

void MHints::noteLeading(ScriptTask* task, const MScene* scene, const char* why) {
    if (trace_)
        note("@%s: leads to +%s (%s)", hintNameOf(task), scene->name ? scene->name->text : "?", why);
}

bool MHints::takeRecord(Record& out) {
    // Scenes opened near by are always searched before far ones.
    std::vector<Record>& queue = !near_.empty() ? near_ : far_;
    if (queue.empty())
        return false;
    out = queue.front();
    // Removal swaps in the last record, so the queue is not first in, first out: from [A, B, C],
    // taking A leaves [C, B].
    queue.front() = queue.back();
    queue.pop_back();
    return true;
}

void MHints::searchRecord(const Record& record) {
    // visit and rate read current_ and inRecord_ while updateTasks runs the hints pass; both are
    // reset afterwards so later calls see no record.
    current_ = record;
    inRecord_ = true;
    updateTasks(record.scene->scope, TaskPass::Hints);
    inRecord_ = false;
    current_ = Record{};
}

void MHints::search() {
    near_.clear();
    far_.clear();
    visited_.clear();
    clearLists();
    portalStartCount_ = 0;
    foundWayOut_ = false;
    // The HUD, when allowed, is queued first and is taken first; the active scene, or the play
    // scene when there is none, follows.
    if (navigation_.hudAllowed(0.5f) && navigation_.hud)
        far_.push_back({nullptr, navigation_.hud});
    far_.push_back({nullptr, navigation_.activeScene ? navigation_.activeScene : navigation_.playScene});
    hintMode_ = true;
    bool nearOnly = false; // something good was found: only the scenes close by remain
    // Once nearOnly is set, the loop ends as soon as the near queue is empty, leaving any far
    // scenes unsearched.
    for (Record record; !(nearOnly && near_.empty()) && takeRecord(record);) {
        visited_.push_back(record);
        auto listed = [&record](const std::vector<ScriptTask*>& l) {
            return std::find(l.begin(), l.end(), record.through) != l.end();
        };
        const char* sceneName = record.scene && record.scene->name ? record.scene->name->text : "?";
        // A scene is skipped when the task leading there already sits in L6 or L7.
        if (record.through && (listed(lists_[6]) || listed(lists_[7]))) {
            note("+%s: not searched, the way there (@%s) is a candidate already", sceneName,
                 hintNameOf(record.through));
            continue;
        }
        if (record.through)
            note("search +%s, reached through @%s", sceneName, hintNameOf(record.through));
        else
            note("search +%s", sceneName);
        searchRecord(record);
        // After each start scene, the size of L6 records how many portals the start scenes
        // yielded; choiceList limits L6 to those.
        if (!record.through)
            portalStartCount_ = lists_[6].size();
        // An L0 candidate ends the search at once, without the inventory fallback.
        if (!lists_[0].empty()) {
            note("stop: L0 has a candidate");
            hintMode_ = false;
            return;
        }
        // Breaking still reaches inventoryFallback, which declines because L1 is not empty.
        if (!lists_[1].empty()) {
            note("stop: L1 has a candidate, the inventory is not tried");
            break;
        }
        // Reached only when L0 and L1 are empty; candidates in L2 to L4 limit further searching to
        // near scenes.
        if (!nearOnly && (!lists_[2].empty() || !lists_[3].empty() || !lists_[4].empty())) {
            note("L2 to L4 have candidates: only scenes close by are searched further");
            nearOnly = true;
        }
    }
    inventoryFallback();
    hintMode_ = false;
}

bool MHints::fallbackAllowed() const {
    // The fallback runs only when L0 to L5 are empty, i.e. when at most portals in L6 and L7 were
    // found.
    for (int list = 0; list <= 5; ++list)
        if (!lists_[list].empty())
            return false;
    const MScene* play = navigation_.playScene;
    const MScene* active = navigation_.activeScene ? navigation_.activeScene : play;
    // It also needs a play scene where the inventory is usable, the HUD allowed, no_inventory
    // below 0.5 (or not a number), and the active scene's inventoryHidden not above 0.5.
    return play && inventory_.usableIn(*play) && navigation_.hudAllowed(0.5f) &&
           !numberAtLeast(play->cells.noInventory, 0.5) &&
           !(active && numberAbove(active->readBack.inventoryHidden, 0.5));
}

// The close-up's "on_hint", when it has one, may say there is nothing to do.
bool MHints::closeUpDeclines(MScene& scene) const {
    const Value* onHint = findVariable(scene.scope, KindFunction, sym::on_hint(), nullptr, false);
    if (!onHint || !onHint->is(ValueType::Function) || !onHint->pointer ||
        onHint->as<ScriptFunction>()->impl == FunctionImpl::None)
        return false;
    // Show_hint is reset to 0 before the call; the close-up declines only if a number below 0.01
    // is left, so a non-number never declines.
    showHint() = Value::fromNumber(0);
    callDefinedFunction(onHint->as<ScriptFunction>(), nullptr, 0);
    return showHint().isNumber() && showHint().number < 0.01;
}

// Nothing to do in the scenes: an item in the inventory may still offer
// something in its close-up, or be the item the game insists on.
void MHints::inventoryFallback() {
    if (!fallbackAllowed()) {
        note("inventory: not tried");
        return;
    }
    note("inventory: tried, L0 to L5 are empty");
    const bool forcedTask = inventory_.forcedTask.is(ValueType::Task) && inventory_.forcedTask.pointer;
    InventoryItem* forcedItem = nullptr;
    if (inventory_.forcedItem.is(ValueType::Item) && inventory_.forcedItem.pointer)
        forcedItem = dynamic_cast<InventoryItem*>(inventory_.forcedItem.as<ScriptItem>());
    const bool forcedPresent = forcedItem && forcedItem->count > 0;
    // A forced task with its forced item missing rules out the whole fallback.
    if (forcedTask && !forcedPresent) {
        note("inventory: forced_task is set and forced_item is not in the inventory");
        return;
    }
    const MScene* active = navigation_.activeScene ? navigation_.activeScene : navigation_.playScene;
    for (const std::unique_ptr<InventoryItem>& x : inventory_.items) {
        if (!x->hasPieces())
            continue;
        // With the forced item present, only its click task is rated and every other item is
        // skipped.
        if (forcedPresent) {
            if (x.get() == forcedItem && x->clickTask)
                rate(x->clickTask);
            continue;
        }
        MScene* scene = x->itemScene;
        // An item whose close-up is the active scene was searched already, as a start scene.
        if (!scene || scene == active)
            continue;
        if (closeUpDeclines(*scene)) {
            note("^%s: its close-up's on_hint declines", x->name ? x->name->text : "?");
            continue;
        }
        const MScene* owner = nullptr;
        if (x->clickTask && x->clickTask->scope)
            owner = dynamic_cast<const MScene*>(x->clickTask->scope->scene());
        // Only items whose click task belongs to a system scene have their close-up searched.
        if (!owner || !owner->flags.system)
            continue;
        // Searching with the click task as the way makes rate credit the close-up's candidates to
        // that click task, capped.
        Record record{x->clickTask, scene};
        visited_.push_back(record);
        note("search +%s, the close-up of ^%s", scene->name ? scene->name->text : "?", x->name ? x->name->text : "?");
        searchRecord(record);
    }
}

int MHints::choiceList(size_t& count) {
    for (int list = 0; list < kHintLists; ++list) {
        std::vector<ScriptTask*>& entries = lists_[list];
        if (entries.empty())
            continue;
        count = entries.size();
        // L6 keeps only its first portalStartCount_ entries, the portals found in the start
        // scenes.
        if (list == 6 && portalStartCount_ > 0) {
            count = std::min(count, portalStartCount_);
            if (count < entries.size())
                note("L6: only the %zu portal(s) found in the scenes the search began in count", count);
        } else if ((list == 6 || list == 7) && count >= 2) {
            // The way back is offered only when it is the only way.
            const MScene* previous = navigation_.previousPlayScene;
            auto back = [previous](const ScriptTask* t) { return leadsBack(t, previous); };
            if (!std::all_of(entries.begin(), entries.end(), back)) {
                for (const ScriptTask* task : entries)
                    if (back(task))
                        note("@%s: dropped, it leads back to the previous scene", hintNameOf(task));
                entries.erase(std::remove_if(entries.begin(), entries.end(), back), entries.end());
            }
            count = entries.size();
        }
        return list;
    }
    return -1;
}

ScriptTask* MHints::choose() {
    size_t n = 0;
    const int list = choiceList(n);
    if (list < 0)
        return nullptr;
    // The draw is spread over n slots, e.g. n 3 and a draw of 0.5 give floor(0.5 * 2.999) = 1;
    // std::min keeps the index at most n - 1 whatever the draw.
    const auto index = static_cast<size_t>(std::floor(random() * (static_cast<double>(n) - 1 + 0.999)));
    return lists_[list][std::min(index, n - 1)];
}

void MHints::analyse(HintTrace& trace) {
    trace = HintTrace{};
    // requesting_ blocks a nested request, such as one made from an "on_hint" during the search.
    if (requesting_ || (!navigation_.activeScene && !navigation_.playScene))
        return;
    requesting_ = true;
    trace_ = &trace;
    search();
    // The queues are emptied but the lists stay, for list() and the trace.
    near_.clear();
    far_.clear();
    visited_.clear();
    size_t count = 0;
    trace.chosenList = choiceList(count);
    for (int list = 0; list < kHintLists; ++list)
        trace.lists[list] = lists_[list];
    if (trace.chosenList >= 0)
        trace.eligible.assign(lists_[trace.chosenList].begin(), lists_[trace.chosenList].begin() + count);
    trace_ = nullptr;
    requesting_ = false;
}

void MHints::note(const char* format, ...) {
    if (!trace_)
        return;
    // Steps longer than 511 characters are cut short.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    trace_->steps.emplace_back(text);
}

const char* hintNameOf(const ScriptTask* task) { return task && task->name ? task->name->text : "?"; }

std::string hintTaskName(const ScriptTask* task) { return std::string("@") + hintNameOf(task); }

ScriptTask* MHints::request() {
    if (requesting_ || (!navigation_.activeScene && !navigation_.playScene))
        return nullptr;
    requesting_ = true;
    search();
    near_.clear();
    far_.clear();
    visited_.clear();
    // requesting_ is cleared before choose, which draws from the lists this search left.
    requesting_ = false;
    return choose();
}

ScriptTask* MHints::requestGlitter() {
    MScene* active = navigation_.activeScene ? navigation_.activeScene : navigation_.playScene;
    if (requesting_ || !active)
        return nullptr;
    requesting_ = true;
    // Only the candidate lists are reset; the active scene alone is searched, with glitter_ set so
    // that visit rates tasks that lead elsewhere instead of queueing them.
    clearLists();
    hintMode_ = glitter_ = true;
    searchRecord({nullptr, active});
    hintMode_ = glitter_ = false;
    requesting_ = false;
    return choose();
}

} // namespace glint
