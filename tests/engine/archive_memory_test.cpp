// Archives opened from bytes in memory read as the same archives opened
// from their files.
#include "archive_fixtures.h"
#include "engine/resources/resource_tar.h"
#include "engine/resources/resource_zip.h"

#include <gtest/gtest.h>
#include <memory>

using namespace glint;
using namespace glint::test;

namespace {

// Returns the entry as a string, or "<cannot load>". The buffer from loadFile is freed with
// delete[].
std::string loadEntry(KResourceArchive& archive, const std::string& name) {
    char* data = nullptr;
    int32_t size = 0;
    if (!archive.loadFile(name.c_str(), &data, &size))
        return "<cannot load>";
    std::string bytes(data, static_cast<size_t>(size));
    delete[] data;
    return bytes;
}

// An open file's first bytes, read after the archive that made it is gone.
std::string streamedAfterClose(std::unique_ptr<KResourceArchive> archive, const std::string& name) {
    std::unique_ptr<KResourceFile> file(archive->openFile(name.c_str()));
    // The archive is destroyed before the read, so the result shows whether the open file still
    // depends on it.
    archive.reset();
    if (!file)
        return "<cannot open>";
    // A zeroed 16-byte buffer makes shorter entries compare equal on their untouched tail for both
    // sources.
    std::string bytes(16, '\0');
    file->read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// Parameterised by "zip", "gnu" or "ustar". SetUp builds the fixture folder into one archive of
// that kind and keeps its bytes, so fromFile and fromMemory open identical content.
class MemoryArchive : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        writeFixtureFolder(dir / "game");
        std::string kind = GetParam();
        path = dir / ("game." + kind);
        if (kind == "zip")
            makeMixedZip(dir / "game", path);
        else
            makeTar(dir / "game", path, kind == "gnu" ? "gnu" : "ustar");
        bytes = readFile(path);
    }
    std::unique_ptr<KResourceArchive> fromFile() {
        std::unique_ptr<KResourceArchive> archive;
        if (std::string(GetParam()) == "zip")
            archive = std::make_unique<KResourceArchiveZip>();
        else
            archive = std::make_unique<KResourceArchiveTar>();
        EXPECT_EQ(archive->open(path.c_str(), 0, kResourceArchivePassword), K_RES_OK);
        return archive;
    }
    std::unique_ptr<KResourceArchive> fromMemory() {
        if (std::string(GetParam()) == "zip") {
            auto zip = std::make_unique<KResourceArchiveZip>();
            EXPECT_EQ(zip->openBytes(bytes.data(), bytes.size(), "memory", kResourceArchivePassword), K_RES_OK);
            return zip;
        }
        auto tar = std::make_unique<KResourceArchiveTar>();
        EXPECT_EQ(tar->openBytes(bytes.data(), bytes.size(), "memory"), K_RES_OK);
        return tar;
    }

    TempDir dir;
    std::filesystem::path path;
    std::string bytes;
};

} // namespace

TEST_P(MemoryArchive, ReadsEveryEntryAsTheFileDoes) {
    std::unique_ptr<KResourceArchive> memory = fromMemory(), file = fromFile();
    for (const auto& [name, content] : fixtureFiles()) {
        EXPECT_EQ(loadEntry(*memory, name), content) << name;
        // Each side opens its own archive, which streamedAfterClose destroys before reading.
        EXPECT_EQ(streamedAfterClose(fromMemory(), name), streamedAfterClose(fromFile(), name)) << name;
    }
    // "data/s" and "data/s/" test a folder name with and without its trailing slash. Both sources
    // must agree on the result, even when it is false.
    for (const char* name : {"data/s", "data/s/", "data/game.cfg"}) {
        KResourceEntryInfo fromBytes{}, fromDisk{};
        EXPECT_EQ(memory->getInfo(name, &fromBytes), file->getInfo(name, &fromDisk)) << name;
        EXPECT_EQ(fromBytes.isDirectory, fromDisk.isDirectory) << name;
        EXPECT_EQ(fromBytes.size, fromDisk.size) << name;
    }
}

TEST_P(MemoryArchive, CutBytesAreRefusedOrReadShort) {
    // Every entry of the first half either loads whole or not at all.
    std::string half = bytes.substr(0, bytes.size() / 2);
    std::unique_ptr<KResourceArchive> archive;
    if (std::string(GetParam()) == "zip") {
        auto zip = std::make_unique<KResourceArchiveZip>();
        EXPECT_NE(zip->openBytes(half.data(), half.size(), "half", kResourceArchivePassword), K_RES_OK)
            << "the directory is at the end";
        return;
    }
    auto tar = std::make_unique<KResourceArchiveTar>();
    ASSERT_EQ(tar->openBytes(half.data(), half.size(), "half"), K_RES_OK);
    for (const auto& [name, content] : fixtureFiles()) {
        std::string got = loadEntry(*tar, name);
        EXPECT_TRUE(got == content || got == "<cannot load>") << name;
    }
}

// The name generator uses the parameter, so the cases show up as …/zip, …/gnu and …/ustar.
INSTANTIATE_TEST_SUITE_P(Kinds, MemoryArchive, ::testing::Values("zip", "gnu", "ustar"),
                         [](const auto& info) { return std::string(info.param); });
