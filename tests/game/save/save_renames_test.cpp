// The renames of a game's updates: a saved game's name goes through every
// revision above the save's own, in ascending order whatever the file's
// order, each looked up by the scene's name of that revision's time.
#include "game/save/save_renames.h"
#include "script/symbols/symbol.h"

#include <gtest/gtest.h>

using namespace glint;

namespace {

// Revision 3 is written before revision 2, so the cases that pass through both check that
// revisions are applied in ascending order. In revision 2 the lamp of room1 becomes lantern and
// room1 becomes hall. Only after that does revision 3's line for hall's lantern match it.
const char* kRenames = "; revision 3 comes first in the file\n"
                       "revision 3\n"
                       "element hall $lantern = $oil_lamp\n"
                       "revision 2\n"
                       "scene room1 = hall\n"
                       "element room1 $lamp = $lantern\n"
                       "task room1 @open_box = @open_chest\n"
                       "item ^key = ^brass_key\n";

// One lookup and its expected result: saved is the name as stored by a save made at revision
// since, and nowScene and nowName are what follow must return.
struct FollowCase {
    const char* name;
    RenameKind kind;
    const char* scene; // "" for scenes and items
    const char* saved;
    int32_t since;
    const char* nowScene;
    const char* nowName;
};

void PrintTo(const FollowCase& c, std::ostream* out) { *out << c.name; }

// Empty text stands for no symbol, so scene and item cases both pass and expect a null scene.
Symbol* symbol(const char* text) { return *text ? intern(text) : nullptr; }

class RenamesFollow : public ::testing::TestWithParam<FollowCase> {};

TEST_P(RenamesFollow, LeadASavedNameToTodaysName) {
    const FollowCase& c = GetParam();
    SaveRenames renames;
    std::vector<RenameProblem> problems;
    renames.read(kRenames, problems);
    EXPECT_TRUE(problems.empty()) << problems.front().line << ": " << problems.front().text;
    const ScopedName now = renames.follow(c.kind, {symbol(c.scene), symbol(c.saved)}, c.since);
    EXPECT_EQ(now.scene, symbol(c.nowScene));
    EXPECT_EQ(now.name, symbol(c.nowName));
}

// Traced: cellar's lamp stays as it is because the revision 2 rename names room1. A save at
// revision 3 has no higher revision to pass through. A save at 0 goes through revision 2, where
// the task follows its scene to hall.
INSTANTIATE_TEST_SUITE_P(
    Revisions, RenamesFollow,
    ::testing::Values(FollowCase{"SceneOfRevisionOne", RenameKind::Scene, "", "room1", 1, "", "hall"},
                      FollowCase{"ElementThroughBothRevisions", RenameKind::Element, "room1", "lamp", 1, "hall",
                                 "oil_lamp"},
                      FollowCase{"ElementOfRevisionTwo", RenameKind::Element, "hall", "lantern", 2, "hall",
                                 "oil_lamp"},
                      FollowCase{"SaveOfTheLatestRevision", RenameKind::Element, "room1", "lamp", 3, "room1", "lamp"},
                      FollowCase{"TaskWithItsScene", RenameKind::Task, "room1", "open_box", 0, "hall", "open_chest"},
                      FollowCase{"Item", RenameKind::Item, "", "key", 1, "", "brass_key"},
                      FollowCase{"SameNameInAnotherScene", RenameKind::Element, "cellar", "lamp", 1, "cellar",
                                 "lamp"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
