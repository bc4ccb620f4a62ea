/*
 * Tests script values and the heap behind them: how values print and how text parses as numbers,
 * the flag bits that copies drop, and how variables are found or created in a scope by kind and
 * name. Names ending in _digits become slots of an array, ALL@ gives a view of every variable of a
 * kind, and names with _ALL[] collect elements. The pools hand out cells that never move and reuse
 * freed slots first. The collector must be driven as clearMarks, then markSystem, then
 * releaseUnmarked, and it frees only what the system's scenes and bound cells cannot reach.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "script/heap/collector.h"
#include "script/heap/pool.h"
#include "script/script_error.h"
#include "script/script_system.h"
#include "script/trace_capture.h"

using namespace glint;
using glint::test::TraceCapture;

namespace {

// Returns a std::string, so EXPECT_EQ against a literal compares the text rather than pointers.
std::string text(const Value& v) { return valueText(v); }

struct ScopeFixture : ::testing::Test {
    ScriptSystem system;
    ScriptScene scene{intern("library")};
    Scope& scope = scene.scope;

    // Script errors are reported against this scope, which is how later messages carry "script
    // library". The destructor unhooks it before the scope is destroyed.
    ScopeFixture() { setScriptErrorScope(&scope); }
    ~ScopeFixture() override { setScriptErrorScope(nullptr); }

    // With create false the lookup only finds and returns null when the name is absent. A non-null
    // initial is the cell to install if the name is new.
    Value* var(int kind, const char* name, bool create = true, Value* initial = nullptr) {
        return findVariable(scope, kind, intern(name), initial, create);
    }
};

} // namespace

// Whole numbers print without decimals and others with two, as these cases pin down. 2.004 prints
// as 2, but 2.996 prints as 3.00, and -0.004 keeps its sign as -0.00.
TEST(FormatValue, Numbers) {
    struct Case {
        double x;
        const char* text;
    } cases[] = {
        {7, "7"},       {7.5, "7.50"},  {2.004, "2"},      {2.996, "3.00"}, {-0.004, "-0.00"},
        {2.5, "2.50"},  {-1.5, "-1.50"}, {3.0, "3"},       {-7, "-7"},      {0, "0"},
        {1e10, "10000000000"}, {0.25, "0.25"},
    };
    // Streaming c.x names the failing input in the report.
    for (const Case& c : cases) EXPECT_EQ(text(Value::fromNumber(c.x)), c.text) << c.x;
}

TEST(FormatValue, OtherTypesAndAppending) {
    ScriptSystem system;
    // An empty Value prints as "?". A symbol prints raw, with no quoting added.
    EXPECT_EQ(text(Value()), "?");
    EXPECT_EQ(text(Value::fromSymbol(intern("a b \"c\""))), "a b \"c\"");
    Value n = Value::fromNumber(3);
    // A reference prints the value it points to, while a block prints as nothing.
    Value ref = Value::fromPointer(ValueType::Reference, &n);
    EXPECT_EQ(text(ref), "3");
    EXPECT_EQ(text(Value::fromPointer(ValueType::Block, &n)), "");

    ScriptScene scene(intern("hall"));
    ScriptElement lamp(intern("lamp"), &scene);
    ScriptItem key(intern("key"));
    // Elements print as $scene:name, scenes with +, and items with ^.
    EXPECT_EQ(text(Value::fromPointer(ValueType::Element, static_cast<ScriptElement*>(&lamp))), "$hall:lamp");
    EXPECT_EQ(text(Value::fromPointer(ValueType::Scene, &scene)), "+hall");
    EXPECT_EQ(text(Value::fromPointer(ValueType::Item, &key)), "^key");
    // A task variable prints with @ and its scene's name, and an array variable keeps its []
    // suffix.
    Value* task = findVariable(scene.scope, KindTask, intern("open_door"), nullptr, true);
    EXPECT_EQ(text(*task), "@hall:open_door");
    Value* arr = findVariable(scene.scope, KindElement, intern("books[]"), nullptr, true);
    EXPECT_EQ(text(*arr), "$hall:books[]");

    // formatValue appends after the text already in the buffer and stops at its capacity. Here
    // "ab" plus five more characters and the terminator fill all 8 bytes.
    char buffer[8] = "ab";
    formatValue(Value::fromSymbol(intern("cdefghijk")), buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "abcdefg"); // cut to the capacity
}

// Only the leading number is read, so a second dot or letters end it. Empty or non-numeric text
// gives 0.
TEST(TextToNumber, Forms) {
    EXPECT_DOUBLE_EQ(textToNumber("12.5xyz"), 12.5);
    EXPECT_DOUBLE_EQ(textToNumber("-3"), -3);
    EXPECT_DOUBLE_EQ(textToNumber(""), 0);
    EXPECT_DOUBLE_EQ(textToNumber("abc"), 0);
    EXPECT_DOUBLE_EQ(textToNumber("1.2.3"), 1.2);
}

// Copying keeps the type but drops the unchanged and marked bits, and the cell size is pinned at
// 16 bytes.
TEST(ValueCell, CopiesDropFlags) {
    Value a = Value::fromNumber(1);
    a.typeWord |= kValueUnchanged | kValueMarked;
    Value b = a;
    EXPECT_FALSE(b.unchanged());
    EXPECT_FALSE(b.marked());
    EXPECT_EQ(b.type(), ValueType::Number);
    EXPECT_EQ(sizeof(Value), 16u);
}

TEST(VariableKinds, Prefixes) {
    // Kind n has the n-th character of this string as its prefix, so the two lookups must invert
    // each other.
    const char* prefixes = "#$~+^&@!*-";
    for (int kind = 0; kind < kVariableKinds; ++kind) {
        EXPECT_EQ(kindOfPrefix(prefixes[kind]), kind);
        EXPECT_EQ(prefixOfKind(kind), prefixes[kind]);
    }
    // Unknown characters, including NUL, map to KindNone, and arrays have no variable kind.
    EXPECT_EQ(kindOfPrefix('a'), KindNone);
    EXPECT_EQ(kindOfPrefix(0), KindNone);
    EXPECT_EQ(kindOfType(ValueType::Sound), KindSound);
    EXPECT_EQ(kindOfType(ValueType::Array), KindNone);
}

TEST_F(ScopeFixture, PlainVariablesAreFoundByKindAndCreatedOnDemand) {
    EXPECT_EQ(var(KindPlain, "x", false), nullptr);
    Value* x = var(KindPlain, "x");
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(x->isNone());
    EXPECT_EQ(var(KindPlain, "x"), x);
    EXPECT_NE(var(KindElement, "x"), x); // every kind has its own list
    // declareVariable binds a cell the caller owns, and later lookups return that same cell
    // instead of a heap cell.
    Value own = Value::fromNumber(5);
    EXPECT_EQ(declareVariable(scope, KindPlain, "engine_cell", &own), &own);
    EXPECT_EQ(var(KindPlain, "engine_cell"), &own);
}

TEST_F(ScopeFixture, ArrayElementNamesLiveInTheirArray) {
    // foo_5 creates foo[] and lands in slot 5. The count becomes 5, at(-1) counts from the end,
    // and unused slot 1 is null.
    Value* slot5 = var(KindPlain, "foo_5");
    Value* array = var(KindPlain, "foo[]", false);
    ASSERT_NE(array, nullptr);
    ASSERT_TRUE(array->is(ValueType::Array));
    ArrayObject* foo = array->as<ArrayObject>();
    EXPECT_EQ(foo->count(), 5);
    EXPECT_EQ(foo->at(5), slot5);
    EXPECT_EQ(foo->at(-1), slot5);
    EXPECT_EQ(foo->at(1), nullptr);
    EXPECT_EQ(foo->rowWidth, 10);
    // A second lookup of foo_5 goes through the array and returns the same slot.
    EXPECT_EQ(var(KindPlain, "foo_5"), slot5);
    // Plain names never match array entries and the other way round.
    EXPECT_NE(var(KindPlain, "foo"), array);
    // book_0, book_ and book_3a are ordinary variables.
    for (const char* plain : {"book_0", "book_", "book_3a"}) {
        // A zero index, a missing index or letters after the digits leave the name as an ordinary
        // variable, so no book[] is made.
        var(KindPlain, plain);
        EXPECT_EQ(var(KindPlain, "book[]", false), nullptr) << plain;
    }
}

// The first cell installed at book_3 keeps the slot and ties element a to the array. The second
// initial is refused with a traced error that names the array in full, and b stays unattached.
TEST_F(ScopeFixture, DuplicateArraySlotIsReportedAndTheFirstWins) {
    TraceCapture trace;
    ScriptElement a(intern("book_3"), &scene), b(intern("other"), &scene);
    Value* first = scriptHeap().newCell(Value::fromPointer(ValueType::Element, static_cast<ScriptElement*>(&a)));
    Value* second = scriptHeap().newCell(Value::fromPointer(ValueType::Element, static_cast<ScriptElement*>(&b)));
    EXPECT_EQ(var(KindElement, "book_3", true, first), first);
    ArrayObject* books = var(KindElement, "book[]")->as<ArrayObject>();
    EXPECT_EQ(a.holderArray, books);
    EXPECT_EQ(var(KindElement, "book_3", true, second), first);
    EXPECT_TRUE(trace.contains("ERROR in script library: Duplicate variable in array $library:book[] at index 3"));
    EXPECT_STREQ(lastScriptError(), "ERROR in script library");
    EXPECT_EQ(b.holderArray, nullptr);
}

// For kind 0, ALL followed by a prefix gives a list view of every variable of that kind. @ picks
// the tasks, here t1 and t2.
TEST_F(ScopeFixture, AllViewsAndAllArrays) {
    var(KindTask, "t1");
    var(KindTask, "t2");
    Value* view = var(KindPlain, "ALL@");
    ASSERT_TRUE(view->is(ValueType::VariableList));
    EXPECT_EQ(view->as<VariableList>()->size(), 2u);
    EXPECT_EQ(view, scope.allView(KindTask));
    EXPECT_NE(var(KindElement, "ALL@"), view); // only kind 0 has views

    // An _ALL[] name is made even without create and is listed among the scope's all-arrays, but
    // findArray does not return it.
    Value* lamps = var(KindElement, "lamp_ALL[]", false);
    ASSERT_NE(lamps, nullptr); // created even without create
    EXPECT_EQ(scope.allArrays().size(), 1u);
    EXPECT_EQ(scope.findArray(KindElement, intern("lamp_ALL[]")), nullptr);
    EXPECT_EQ(var(KindElement, "lamp_ALL[]"), lamps);
}

// Elements named lamp_<...> join lamp_ALL[] in declaration order. lamp_big_7 therefore sits at
// index 2, and chair joins nothing.
TEST_F(ScopeFixture, ElementVariablesJoinTheirAllArray) {
    ScriptElement lamp2(intern("lamp_2"), &scene), lamp7(intern("lamp_big_7"), &scene), plain(intern("chair"), &scene);
    for (ScriptElement* e : {&lamp2, &lamp7, &plain})
        declareElementVariable(scope, e->name, scriptHeap().newCell(Value::fromPointer(ValueType::Element, e)));
    ArrayObject* lamps = var(KindElement, "lamp_ALL[]")->as<ArrayObject>();
    ASSERT_EQ(lamps->count(), 2);
    EXPECT_EQ(lamps->at(2)->as<ScriptElement>(), &lamp7);
    EXPECT_EQ(scope.allArrays().size(), 1u);
    // lamp_2 also fills lamp[2], and that slot is the same cell as the first entry of lamp_ALL[].
    EXPECT_EQ(var(KindElement, "lamp[]", false)->as<ArrayObject>()->at(2), lamps->at(1)); // lamp_2 is also lamp[2]
}

// On first mention, functions, signals and classes are created as objects, and a function is tied
// to its scope. Once the engine has started, a new task stays None unless a runtime instance is
// being compiled.
TEST_F(ScopeFixture, ObjectsOnFirstMentionFollowTheStartedFlag) {
    Value* f = var(KindFunction, "f");
    ASSERT_TRUE(f->is(ValueType::Function));
    EXPECT_EQ(f->as<ScriptFunction>()->scope, &scope);
    EXPECT_EQ(scope.functions.size(), 1u);
    EXPECT_TRUE(var(KindSignal, "s")->is(ValueType::Signal));
    EXPECT_TRUE(var(KindClass, "c")->is(ValueType::Class));
    scriptHeap().engineStarted = true;
    EXPECT_TRUE(var(KindTask, "late")->isNone());
    scriptHeap().compilingRuntimeInstance = true;
    EXPECT_TRUE(var(KindTask, "instance_var")->is(ValueType::Task));
}

TEST(Pools, ObjectsNeverMoveAndFreedSlotsAreReusedFirst) {
    ScriptSystem system;
    ScriptHeap& heap = system.heap;
    std::vector<Value*> cells;
    // Across 10000 cells the pool grows many times, yet every earlier pointer still reads its own
    // number.
    for (int i = 0; i < 10000; ++i) cells.push_back(heap.newCell(Value::fromNumber(i)));
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(cells[i]->number, i); // growth moved nothing
    heap.values.release(cells[42]);
    EXPECT_EQ(heap.newCell(), cells[42]);

    // Each entry of the property list is a node from heap.nodes, so clearing two entries drops the
    // live count by two.
    PropertyList list;
    list.set(intern("a"), Value::fromNumber(1));
    Value* b = list.getOrCreate(intern("b"));
    EXPECT_TRUE(b->isNone());
    EXPECT_EQ(list.get(intern("a"))->number, 1);
    EXPECT_EQ(list.getOrCreate(intern("b")), b);
    EXPECT_EQ(list.first()->key, intern("a")); // appended in order
    size_t live = heap.nodes.liveCount();
    list.clear();
    EXPECT_EQ(heap.nodes.liveCount(), live - 2);
}

// Slots of a block are handed out one by one: the walks over a pool (marks,
// release, baseline) see the slots handed out and never the rest of the
// last block, whatever its memory holds.
TEST(Pools, WalksSeeOnlySlotsHandedOut) {
    struct Counted {
        int id = 0;
        explicit Counted(int i) : id(i) {}
    };
    ObjectPool<Counted, 8> pool;
    std::vector<Counted*> made;
    // With blocks of 8, eleven creations fill one block and three slots of the next.
    for (int i = 0; i < 11; ++i) made.push_back(pool.create(i)); // one block and three slots
    pool.release(made[9]);
    // The freed slot 9 is handed out again before any untouched slot. The capacity counts whole
    // blocks, 2 × 8 = 16.
    EXPECT_EQ(pool.create(99), made[9]); // released first, before an untouched slot
    EXPECT_EQ(pool.capacity(), 16u);

    std::vector<int> seen;
    pool.forEachLive([&](Counted* c) { seen.push_back(c->id); });
    // The walk goes in slot order, so 99 shows up at slot 9 and the five unused slots of the
    // second block are skipped.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 99, 10}));

    pool.clearMarks();
    ObjectPool<Counted, 8>::mark(made[0]);
    ObjectPool<Counted, 8>::mark(made[10]);
    // 11 live objects, less the 2 marked, gives 9 released.
    EXPECT_EQ(pool.releaseUnmarked(), 9u);
    EXPECT_EQ(pool.liveCount(), 2u);
    Counted* next = pool.create(12);
    EXPECT_TRUE(next != made[0] && next != made[10]);
    EXPECT_EQ(next->id, 12);
}

TEST(Collector, KeepsWhatRootsReachAndReleasesTheRest) {
    ScriptSystem system;
    ScriptHeap& heap = system.heap;
    ScriptScene scene(intern("gc_scene"));
    system.addScene(&scene);
    Scope& scope = scene.scope;

    // Reachable: an array variable holding a nested anonymous array.
    Value* outer = findVariable(scope, KindPlain, intern("outer[]"), nullptr, true);
    // The anonymous inner array is reachable only through slot 1 of outer[].
    ArrayObject* inner = heap.arrays.create(intern("ARRAY000000001[]"), &scope, ArrayObject::kAnonymous);
    Value* innerCell = outer->as<ArrayObject>()->slot(1);
    *innerCell = Value::fromPointer(ValueType::Array, inner);
    Value* deep = inner->slot(2);
    *deep = Value::fromNumber(9);
    inner->members.set(intern("tag"), Value::fromNumber(1));
    // Unreachable: a cell and an array nobody holds.
    Value* lost = heap.newCell(Value::fromNumber(1));
    ArrayObject* lostArray = heap.arrays.create(intern("lost[]"), &scope, 0);
    lostArray->members.set(intern("m"), Value::fromNumber(2));

    size_t cellsBefore = heap.values.liveCount();
    Collector collector(heap);
    collector.clearMarks();
    collector.markSystem(system);
    size_t released = collector.releaseUnmarked();
    // lost is the only cell among the three, so the values pool shrinks by exactly one.
    EXPECT_EQ(released, 3u); // the cell, the array and its member node
    EXPECT_EQ(heap.values.liveCount(), cellsBefore - 1);
    EXPECT_EQ(deep->number, 9);
    EXPECT_EQ(inner->members.get(intern("tag"))->number, 1);
    EXPECT_EQ(heap.newCell(), lost); // the released cell is handed out again

    // A second collection with nothing new releases nothing but that cell.
    collector.clearMarks();
    collector.markSystem(system);
    EXPECT_EQ(collector.releaseUnmarked(), 1u);
}

TEST(Collector, CyclesAndHostObjectsTerminate) {
    ScriptSystem system;
    ScriptHeap& heap = system.heap;
    ScriptScene scene(intern("cycle"));
    system.addScene(&scene);
    ScriptElement lamp(intern("lamp"), &scene);
    Value* a = findVariable(scene.scope, KindPlain, intern("a[]"), nullptr, true);
    ArrayObject* array = a->as<ArrayObject>();
    *array->slot(1) = *a; // the array holds itself
    lamp.members.set(intern("self"), Value::fromPointer(ValueType::Element, static_cast<ScriptElement*>(&lamp)));
    array->members.set(intern("lamp"), Value::fromPointer(ValueType::Element, static_cast<ScriptElement*>(&lamp)));
    Collector collector(heap);
    collector.clearMarks();
    collector.markSystem(system);
    EXPECT_EQ(collector.releaseUnmarked(), 0u);
    EXPECT_NE(lamp.members.get(intern("self")), nullptr);
}

TEST(Collector, CellsOutsideThePoolsAreTraversedEveryTime) {
    ScriptSystem system;
    ScriptHeap& heap = system.heap;
    // engineCell lies outside the pools and is bound to a global variable, so the list is
    // reachable only through it.
    Value engineCell; // an engine field bound to a global variable
    declareVariable(system.global(), KindPlain, "Engine_list", &engineCell);
    ArrayObject* list = heap.arrays.create(intern("ARRAY000000007[]"), &system.global(), ArrayObject::kAnonymous);
    engineCell = Value::fromPointer(ValueType::Array, list);
    *list->slot(1) = Value::fromNumber(3);
    Collector collector(heap);
    // No mark stays on engineCell after a round. Each round therefore walks through it to the list
    // again, and round 1 checks that the list survives twice.
    for (int round = 0; round < 2; ++round) {
        collector.clearMarks();
        collector.markSystem(system);
        EXPECT_EQ(collector.releaseUnmarked(), 0u) << round;
        EXPECT_FALSE(engineCell.marked());
    }
    EXPECT_EQ(list->at(1)->number, 3);
}

TEST(Pools, BaselineMarksCellsUnchangedUntilAStore) {
    ScriptSystem system;
    Value* kept = system.heap.newCell(Value::fromNumber(1));
    Value* stored = system.heap.newCell(Value::fromNumber(1));
    // Every live cell is flagged unchanged. Storing a new Value replaces the bits, since the
    // stored value carries no flags, so only kept keeps the flag.
    system.heap.values.setAllUnchanged();
    EXPECT_TRUE(kept->unchanged());
    *stored = Value::fromNumber(2);
    EXPECT_TRUE(kept->unchanged());
    EXPECT_FALSE(stored->unchanged());
    Value copy = *kept; // reads carry no flags either
    EXPECT_FALSE(copy.unchanged());
}
