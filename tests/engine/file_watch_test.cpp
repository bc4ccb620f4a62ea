#include "engine/system/file_watch.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace glint;
using glint::test::TempDir;
using glint::test::writeFile;

namespace {

using Paths = std::vector<std::string>;
namespace fs = std::filesystem;

TEST(FileWatch, ReportsSavedAndRemovedFilesOnceEachAndFilesThatAppearOnceTheyStay) {
    TempDir root;
    writeFile(root / "hall/hall.script", "old");
    writeFile(root / "hall/_hall.scene", "old");
    KFileWatch watch;
    ASSERT_TRUE(watch.start(root.str()));
    EXPECT_TRUE(watch.poll().empty());

    // Saved twice in place, and saved the way editors do: written aside and
    // renamed over the file, which is told one poll later.
    writeFile(root / "hall/hall.script", "new");
    writeFile(root / "hall/hall.script", "newer");
    writeFile(root / "hall/sedX1y2Z3", "new");
    fs::rename(root / "hall/sedX1y2Z3", root / "hall/_hall.scene");
    EXPECT_EQ(watch.poll(), (Paths{"hall/hall.script"}));
    EXPECT_EQ(watch.poll(), (Paths{"hall/_hall.scene"}));
    EXPECT_TRUE(watch.poll().empty());

    // The file aside written in one poll and renamed in the next: the same.
    writeFile(root / "hall/hall.script.tmp-1", "newest");
    EXPECT_TRUE(watch.poll().empty());
    fs::rename(root / "hall/hall.script.tmp-1", root / "hall/hall.script");
    EXPECT_TRUE(watch.poll().empty());
    EXPECT_EQ(watch.poll(), (Paths{"hall/hall.script"}));

    // A probe file that comes and goes is no change; a removal is one.
    writeFile(root / "hall/4913", "");
    fs::remove(root / "hall/4913");
    fs::remove(root / "hall/_hall.scene");
    EXPECT_EQ(watch.poll(), (Paths{"hall/_hall.scene"}));
    EXPECT_TRUE(watch.poll().empty());

    // Saved the way vim saves: the file renamed to a backup, written anew,
    // the backup removed. Told once.
    fs::rename(root / "hall/hall.script", root / "hall/hall.script~");
    writeFile(root / "hall/hall.script", "vim");
    fs::remove(root / "hall/hall.script~");
    EXPECT_EQ(watch.poll(), (Paths{"hall/hall.script"}));
    EXPECT_TRUE(watch.poll().empty());
}

TEST(FileWatch, FoldersMadeMovedInRenamedOrRemovedTellTheirFiles) {
    TempDir root, outside;
    writeFile(root / "hall/hall.script", "hall");
    KFileWatch watch;
    ASSERT_TRUE(watch.start(root.str()));

    // An empty folder is no change; it is watched from then on.
    fs::create_directories(root / "cellar");
    EXPECT_TRUE(watch.poll().empty());
    writeFile(root / "cellar/bg.png", "png");
    EXPECT_TRUE(watch.poll().empty());
    EXPECT_EQ(watch.poll(), (Paths{"cellar/bg.png"}));

    // Filled before the watcher looks: copied in, or moved in whole.
    writeFile(outside / "attic/a.png", "a");
    writeFile(outside / "attic/deep/b.png", "b");
    fs::copy(outside / "attic", root / "attic", fs::copy_options::recursive);
    fs::rename(outside / "attic", root / "tower");
    EXPECT_EQ(watch.poll(), (Paths{"attic/a.png", "attic/deep/b.png", "tower/a.png", "tower/deep/b.png"}));
    EXPECT_TRUE(watch.poll().empty());

    // Renamed: the old name goes, the files come under the new one, and
    // are told there from then on.
    fs::rename(root / "tower", root / "keep");
    Paths renamed = watch.poll();
    std::sort(renamed.begin() + 1, renamed.end());
    EXPECT_EQ(renamed, (Paths{"tower", "keep/a.png", "keep/deep/b.png"}));
    writeFile(root / "keep/deep/b.png", "b2");
    EXPECT_EQ(watch.poll(), (Paths{"keep/deep/b.png"}));

    // Moved out or removed: named itself, and what happens to it outside
    // is none of the watcher's business.
    fs::rename(root / "keep", outside / "keep");
    EXPECT_EQ(watch.poll(), (Paths{"keep"}));
    writeFile(outside / "keep/deep/b.png", "b3");
    EXPECT_TRUE(watch.poll().empty());
    fs::remove_all(root / "attic");
    Paths removed = watch.poll();
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (Paths{"attic", "attic/a.png", "attic/deep", "attic/deep/b.png"}));
}

TEST(FileWatch, AMissingFolderReportsNothing) {
    KFileWatch watch;
    EXPECT_TRUE(watch.start("/no/such/folder"));
    EXPECT_TRUE(watch.poll().empty());
}

} // namespace
