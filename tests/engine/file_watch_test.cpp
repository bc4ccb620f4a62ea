#include "engine/system/file_watch.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace glint;
using glint::test::TempDir;
using glint::test::writeFile;

TEST(FileWatch, ReportsSavedMovedAndRemovedFilesOnceEachAlsoInFoldersMadeLater) {
    TempDir root;
    writeFile(root / "hall/hall.script", "old");
    KFileWatch watch;
    ASSERT_TRUE(watch.start(root.str()));
    EXPECT_TRUE(watch.poll().empty());

    // Saved twice, and saved the way editors do: written aside, moved in.
    writeFile(root / "hall/hall.script", "new");
    writeFile(root / "hall/hall.script", "newer");
    writeFile(root / "hall/.hall.tmp", "x");
    std::filesystem::rename(root / "hall/.hall.tmp", root / "hall/_hall.scene");
    EXPECT_EQ(watch.poll(), (std::vector<std::string>{"hall/hall.script", "hall/.hall.tmp", "hall/_hall.scene"}));
    EXPECT_TRUE(watch.poll().empty());

    // A folder made now is watched from the next poll on.
    std::filesystem::create_directories(root / "cellar");
    EXPECT_TRUE(watch.poll().empty());
    writeFile(root / "cellar/bg.png", "png");
    std::filesystem::remove(root / "hall/hall.script");
    EXPECT_EQ(watch.poll(), (std::vector<std::string>{"cellar/bg.png", "hall/hall.script"}));
}

TEST(FileWatch, AMissingFolderReportsNothing) {
    KFileWatch watch;
    EXPECT_TRUE(watch.start("/no/such/folder"));
    EXPECT_TRUE(watch.poll().empty());
}
