/*
 * Runs KResourceArchiveZip over a zip that makeMixedZip builds from the fixture folder, opening it
 * with the password the fixture uses. Each test opens its own archive object and reads entries
 * through loadFile, openFile, getInfo and enumerate. Damage cases read the archive bytes, locate a
 * record or a run of stored data by searching for known bytes, patch it and write a copy next to
 * the original. A failed load returns <missing>, and the log is cleared before each call whose
 * messages are checked.
 */
#include "archive_fixtures.h"
#include "engine/resources/resource_zip.h"
#include "engine/system/log.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace glint;
using namespace glint::test;

namespace {

class ZipArchive : public ::testing::Test {
protected:
    void SetUp() override {
        writeFixtureFolder(dir / "game");
        // SetUp rebuilds the archive for each test, so a test that patches bytes works on its own
        // copy.
        makeMixedZip(dir / "game", path());
    }
    std::string path() const { return (dir / "mixed.zip").string(); }

    std::string load(KResourceArchive& archive, const char* name) {
        char* data = nullptr;
        int32_t size = -1;
        if (!archive.loadFile(name, &data, &size))
            return "<missing>";
        // The loader must end every buffer with a zero one past its size.
        EXPECT_EQ(data[size], 0) << name;
        std::string bytes(data, static_cast<size_t>(size));
        delete[] data;
        return bytes;
    }

    TempDir dir;
};

} // namespace

TEST_F(ZipArchive, LoadsStoredDeflatedAndEncryptedEntries) {
    KResourceArchiveZip zip;
    clearMemoryLog();
    ASSERT_EQ(zip.open(path().c_str(), 0, "Gl1ntPak"), K_RES_OK);
    EXPECT_NE(memoryLog().find("Resource: added archive '" + path() + "' with 8 entries"), std::string::npos)
        << memoryLog();
    for (const auto& [name, bytes] : fixtureFiles()) {
        EXPECT_EQ(load(zip, name.c_str()), bytes) << name;
        std::unique_ptr<KResourceFile> file(zip.openFile(name.c_str()));
        ASSERT_TRUE(file) << name;
        std::string streamed(bytes.size(), '?');
        // A streamed read of exactly the entry size must succeed and give the same bytes as
        // loadFile.
        EXPECT_EQ(file->read(streamed.data(), static_cast<uint32_t>(streamed.size())), K_RES_OK);
        EXPECT_EQ(streamed, bytes) << name;
    }
}

TEST_F(ZipArchive, NamesMatchIgnoringAsciiCaseButNotLength) {
    KResourceArchiveZip zip;
    ASSERT_EQ(zip.open(path().c_str(), 0, "Gl1ntPak"), K_RES_OK);
    EXPECT_EQ(load(zip, "DATA/GAME.CFG"), fixtureFiles()["data/game.cfg"]);
    EXPECT_EQ(load(zip, "data/game.cf"), "<missing>");
    EXPECT_EQ(load(zip, "data/game.cfg "), "<missing>");
    // The archive does no separator conversion, so a backslash name is simply a different name.
    EXPECT_EQ(load(zip, "data\\game.cfg"), "<missing>"); // separators are the lookup's job
}

TEST_F(ZipArchive, InfoOfFilesAndDirectories) {
    KResourceArchiveZip zip;
    ASSERT_EQ(zip.open(path().c_str(), 0, "Gl1ntPak"), K_RES_OK);
    KResourceEntryInfo info;
    ASSERT_TRUE(zip.getInfo("data/noise.bin", &info));
    EXPECT_EQ(info.size, 3000);
    EXPECT_EQ(info.inArchive, 1);
    EXPECT_EQ(info.isDirectory, 0);
    EXPECT_NEAR(static_cast<double>(info.modificationTime), static_cast<double>(std::time(nullptr)), 600.0);
    // Directory entries are found and said to be directories, but do not load.
    ASSERT_TRUE(zip.getInfo("data/s/", &info));
    EXPECT_EQ(info.isDirectory, 1);
    EXPECT_EQ(load(zip, "data/s/"), "<missing>");
    EXPECT_EQ(zip.openFile("data/s/"), nullptr);
    EXPECT_FALSE(zip.getInfo("data/nothing", &info));
}

TEST_F(ZipArchive, ZeroLengthEntryLoadsAsOneZeroByte) {
    KResourceArchiveZip zip;
    ASSERT_EQ(zip.open(path().c_str(), 0, "Gl1ntPak"), K_RES_OK);
    char* data = nullptr;
    int32_t size = -1;
    ASSERT_TRUE(zip.loadFile("data/empty.txt", &data, &size));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(data[0], 0);
    delete[] data;
}

TEST_F(ZipArchive, WrongPasswordAndDamagedDataFailInsteadOfReturningGarbage) {
    KResourceArchiveZip wrong;
    // A wrong password does not stop the archive from opening; only the encrypted entries then
    // fail to load.
    ASSERT_EQ(wrong.open(path().c_str(), 0, "NotThePw"), K_RES_OK);
    EXPECT_EQ(load(wrong, "data/secret_stored.bin"), "<missing>");
    EXPECT_EQ(load(wrong, "data/secret.txt"), "<missing>");
    EXPECT_EQ(load(wrong, "data/noise.bin"), fixtureFiles()["data/noise.bin"]); // plain entries need none

    // Flip one byte inside the stored noise entry: the crc no longer matches.
    std::string bytes = readFile(path());
    std::string noise = fixtureFiles()["data/noise.bin"];
    // The noise bytes are stored uncompressed, so their first 64 bytes can be found verbatim in
    // the archive, and at+100 lands inside that entry's data.
    size_t at = bytes.find(noise.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 100] ^= 0x40;
    writeFile(dir / "damaged.zip", bytes);
    KResourceArchiveZip damaged;
    ASSERT_EQ(damaged.open((dir / "damaged.zip").c_str(), 0, "Gl1ntPak"), K_RES_OK);
    clearMemoryLog();
    EXPECT_EQ(load(damaged, "data/noise.bin"), "<missing>");
    // The failed load must also leave this warning in the log.
    EXPECT_NE(memoryLog().find("Resource: cannot read 'data/noise.bin' from the archive, WARNING"), std::string::npos);
}

TEST_F(ZipArchive, OneEntryIsCountedInTheSingular) {
    // The archive holds only game.cfg, so the log must use the singular entry.
    mustRun("cd " + shellQuote((dir / "game").string()) + " && zip -q ../one.zip data/game.cfg");
    KResourceArchiveZip zip;
    clearMemoryLog();
    ASSERT_EQ(zip.open((dir / "one.zip").c_str(), 0, "Gl1ntPak"), K_RES_OK);
    EXPECT_NE(memoryLog().find("with 1 entry\n"), std::string::npos) << memoryLog();
}

TEST_F(ZipArchive, NotAZipFileIsRefused) {
    writeFile(dir / "plain.txt", "not a zip at all\n");
    KResourceArchiveZip zip;
    EXPECT_EQ(zip.open((dir / "plain.txt").c_str(), 0, ""), K_RES_ERR_ARCHIVE);
    // Unlike the tar reader, a missing file and a file that is not a zip both give
    // K_RES_ERR_ARCHIVE.
    EXPECT_EQ(zip.open((dir / "absent.zip").c_str(), 0, ""), K_RES_ERR_ARCHIVE);
}

TEST_F(ZipArchive, EnumerateReportsDirectChildren) {
    KResourceArchiveZip zip;
    ASSERT_EQ(zip.open(path().c_str(), 0, "Gl1ntPak"), K_RES_OK);
    std::vector<std::string> children;
    auto collect = [](const char* name, bool isDirectory, void* user) {
        // A slash is appended to directory names so the expected list shows which children are
        // folders.
        static_cast<std::vector<std::string>*>(user)->push_back(std::string(name) + (isDirectory ? "/" : ""));
        return true;
    };
    EXPECT_TRUE(zip.enumerate("data", collect, &children));
    EXPECT_EQ(children, (std::vector<std::string>{"noise.bin", "empty.txt", "game.cfg", "secret.txt",
                                                  "secret_stored.bin", "s/"}));
    auto stopAtFirst = [](const char*, bool, void*) { return false; };
    // When the callback returns false on the first child, enumerate stops and returns false.
    EXPECT_FALSE(zip.enumerate("data", stopAtFirst, nullptr));
    children.clear();
    EXPECT_TRUE(zip.enumerate("dat", collect, &children)); // "dat" is no folder of "data/..."
    EXPECT_TRUE(children.empty());
}

TEST_F(ZipArchive, ImplausibleSizesAreRefusedBeforeAllocating) {
    // The central record of the stored noise entry claims almost 2 GiB.
    std::string bytes = readFile(path());
    // The search finds the first central directory record and checks, from offset 46 where the
    // name starts, that it belongs to data/noise.bin.
    size_t record = bytes.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(record, std::string::npos);
    ASSERT_EQ(bytes.substr(record + 46, 14), "data/noise.bin");
    const char huge[4] = {'\xf0', '\xff', '\xff', '\x7f'};
    // Offset 24 of a central directory record holds the uncompressed size, and the four bytes
    // replace it.
    std::memcpy(bytes.data() + record + 24, huge, 4);
    writeFile(dir / "huge.zip", bytes);
    KResourceArchiveZip zip;
    ASSERT_EQ(zip.open((dir / "huge.zip").c_str(), 0, "Gl1ntPak"), K_RES_OK);
    EXPECT_EQ(load(zip, "data/noise.bin"), "<missing>");
    EXPECT_EQ(zip.openFile("data/noise.bin"), nullptr);
    // A single implausible entry must not stop other entries in the same archive from loading.
    EXPECT_EQ(load(zip, "data/game.cfg"), fixtureFiles()["data/game.cfg"]);
}
