/*
 * Checks the disk-facing parts of the config layer against real files in temporary folders:
 * MTextFile loading in text and binary modes, MConfiguration loading from its path, the line-based
 * readCfgValue and writeCfgValue helpers, and the copy, UTF-8 open and separator helpers. Each
 * test writes its input into a TempDir with writeFile, calls the code under test, and compares
 * what comes back through readFile or readValue. The resource layer is started once, during static
 * initialisation of this file.
 */
#include "engine/resources/resource.h"
#include "engine/system/log.h"
#include "resource/config/cfg_value.h"
#include "resource/config/configuration.h"
#include "resource/files/file_util.h"
#include "script/symbols/symbol.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace glint;
using namespace glint::test;

namespace {

// Fills the buffer with 'x' first, so a result that readCfgValue never wrote shows up as x
// characters instead of passing as an empty string.
std::string readValue(const std::filesystem::path& path, const char* key) {
    char out[kCfgValueSize];
    std::memset(out, 'x', sizeof out);
    readCfgValue(path.c_str(), key, out);
    return out;
}

// The resource layer answers disk lookups once it is started.
const bool resourceLayerStarted = (resourceInit(), true);

} // namespace

// The marked file is a three-byte UTF-8 byte order mark followed by four bytes of text. loadText
// drops the mark and gives size 4, while loadBinary keeps all 7 bytes.
TEST(TextFileLoad, FilesThroughTheResourceLayer) {
    TempDir dir;
    writeFile(dir / "marked.txt", "\xEF\xBB\xBFk=v\n");
    writeFile(dir / "empty.txt", "");
    MTextFile file;
    ASSERT_TRUE(file.loadText((dir / "marked.txt").c_str()));
    EXPECT_EQ(std::string(file.data(), static_cast<size_t>(file.size())), "k=v\n");
    ASSERT_TRUE(file.loadBinary((dir / "marked.txt").c_str()));
    EXPECT_EQ(file.size(), 7);
    ASSERT_TRUE(file.loadText((dir / "empty.txt").c_str()));
    EXPECT_EQ(file.size(), 0);
    EXPECT_STREQ(file.data(), "");
    // A failed load leaves size 0, so nothing from the earlier successful loads remains, and a
    // null path just returns false.
    EXPECT_FALSE(file.loadText((dir / "missing.txt").c_str()));
    EXPECT_EQ(file.size(), 0);
    EXPECT_FALSE(file.loadText(nullptr));
}

// load rereads the constructor's path on each call and replaces earlier entries. After the rewrite
// key a falls back to its default, and once the file is gone load leaves zero entries instead of
// keeping the old ones.
TEST(Configuration, LoadsItsFileAndReloads) {
    TempDir dir;
    std::filesystem::path path = dir / "scene.sxcfg";
    writeFile(path, "a=1\r\nb=two\r\n");
    std::string pathText = path.string();
    MConfiguration config(pathText.c_str());
    config.load();
    EXPECT_EQ(config.getInt(intern("a"), 0), 1);
    writeFile(path, "b=three\r\n");
    config.load();
    EXPECT_EQ(config.getInt(intern("a"), 0), 0) << "a reload starts empty";
    EXPECT_EQ(config.getString(intern("b"), nullptr), intern("three"));
    std::filesystem::remove(path);
    config.load();
    EXPECT_EQ(config.entryCount(), 0);
}

// The first load is not traced because tracing is off. The second load emits UNLOAD before LOAD
// even though the missing file never gave any entries. The sink and the flag are reset before the
// assertion so later tests start without them.
TEST(Configuration, TracesLoadsWhenAsked) {
    std::vector<std::string> traces;
    setTraceSink([](const char* line, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(line); },
                 &traces);
    MConfiguration config("missing.cfg");
    config.load();
    setResourceTrace(true);
    config.load();
    setResourceTrace(false);
    setTraceSink(nullptr, nullptr);
    EXPECT_EQ(traces, (std::vector<std::string>{"UNLOAD missing.cfg", "LOAD missing.cfg"}));
}

// readCfgValue keeps the last line whose key, the text before the first '=', matches exactly and
// case-sensitively. So fr beats de, 'Language = es' has key 'Language ' and misses, and 'language'
// is ignored. A ';' line matches when asked for by its full key. Values are cut to 255 bytes and
// keep any later '='. A missing key, an empty key or a missing file give an empty string.
TEST(ReadCfgValue, LastMatchingLineWins) {
    TempDir dir;
    std::filesystem::path path = dir / "language.txt";
    writeFile(path, "Language=de\r\n;Language=it\r\nLanguage = es\r\nLanguage=fr\r\nlanguage=en\r\nLong=" +
                        std::string(300, 'L') + "\r\nEq=a=b\r\n");
    EXPECT_EQ(readValue(path, "Language"), "fr");
    EXPECT_EQ(readValue(path, ";Language"), "it");
    EXPECT_EQ(readValue(path, "Long"), std::string(255, 'L'));
    EXPECT_EQ(readValue(path, "Eq"), "a=b");
    EXPECT_EQ(readValue(path, "Missing"), "");
    EXPECT_EQ(readValue(path, ""), "");
    EXPECT_EQ(readValue(dir / "missing.txt", "Language"), "");
}

// writeCfgValue rewrites the whole file with CRLF line ends. An empty value turns the matching
// line into an empty line. Setting an absent key appends key=value at the end, and that rewrite
// drops the blank line left by the removal.
TEST(WriteCfgValue, SetsReplacesAndRemoves) {
    TempDir dir;
    std::filesystem::path path = dir / "options.cfg";
    writeFile(path, "k=1\nj=2\n");
    ASSERT_TRUE(writeCfgValue(path.c_str(), "k", ""));
    EXPECT_EQ(readFile(path), "\r\nj=2\r\n");
    ASSERT_TRUE(writeCfgValue(path.c_str(), "k", "5"));
    EXPECT_EQ(readFile(path), "j=2\r\nk=5\r\n");

    // Every exact match is replaced, not just the first. Comments, lines without '=' and keys
    // differing in case are copied through, and the blank line disappears.
    writeFile(path, ";comment\nk=1\r\nx\nk=2\n\nK=3\n");
    ASSERT_TRUE(writeCfgValue(path.c_str(), "k", "9"));
    EXPECT_EQ(readFile(path), ";comment\r\nk=9\r\nx\r\nk=9\r\nK=3\r\n");
    EXPECT_EQ(readValue(path, "k"), "9");

    // An empty key or a null path makes the write fail without touching the file contents checked
    // above.
    EXPECT_FALSE(writeCfgValue(path.c_str(), "", "1"));
    EXPECT_FALSE(writeCfgValue(nullptr, "k", "1"));
}

// Missing parent folders are created. Removing the only key leaves a file holding just a line
// break. The write fails when a path component is an existing regular file, because no folder can
// be made there.
TEST(WriteCfgValue, CreatesFoldersAndNewFiles) {
    TempDir dir;
    std::filesystem::path path = dir / "a" / "b" / "new.cfg";
    ASSERT_TRUE(writeCfgValue(path.c_str(), "Key", "value with = sign"));
    EXPECT_EQ(readFile(path), "Key=value with = sign\r\n");
    EXPECT_EQ(readValue(path, "Key"), "value with = sign");
    ASSERT_TRUE(writeCfgValue(path.c_str(), "Key", ""));
    EXPECT_EQ(readFile(path), "\r\n");
    writeFile(dir / "file", "");
    EXPECT_FALSE(writeCfgValue((dir / "file" / "x.cfg").c_str(), "Key", "1"));
}

// Each line is 47 to 50 bytes, so 3000 lines come to roughly 148 KB, well past 64 KiB. Appending
// must keep every original byte, and after changing the first key both the last original key and
// the appended one must still read back.
TEST(WriteCfgValue, RewritesContentOver64KiB) {
    TempDir dir;
    std::filesystem::path path = dir / "big.cfg";
    std::string content;
    for (int i = 0; i < 3000; ++i)
        content += "key" + std::to_string(i) + "=" + std::string(40, 'v') + "\r\n";
    ASSERT_GT(content.size(), 65536u);
    writeFile(path, content);
    ASSERT_TRUE(writeCfgValue(path.c_str(), "last", "1"));
    EXPECT_EQ(readFile(path), content + "last=1\r\n");
    ASSERT_TRUE(writeCfgValue(path.c_str(), "key0", "changed"));
    EXPECT_EQ(readValue(path, "key0"), "changed");
    EXPECT_EQ(readValue(path, "key2999"), std::string(40, 'v'));
    EXPECT_EQ(readValue(path, "last"), "1");
}

// The source has a zero byte, CR LF and a 0xFF byte under a non-ASCII UTF-8 name, and all six
// bytes must be copied exactly. Copying an empty file over an existing one leaves it empty, a
// missing source creates nothing, and openFileUtf8 returns null for a null or missing path.
TEST(FileHelpers, CopyFile) {
    TempDir dir;
    std::string bytes("a\0b\r\n\xFF", 6);
    writeFile(dir / "s\xC3\xA9.bin", bytes);
    writeFile(dir / "empty", "");
    copyFile((dir / "s\xC3\xA9.bin").c_str(), (dir / "copy.bin").c_str());
    EXPECT_EQ(readFile(dir / "copy.bin"), bytes);
    copyFile((dir / "empty").c_str(), (dir / "copy.bin").c_str());
    EXPECT_TRUE(std::filesystem::exists(dir / "copy.bin"));
    EXPECT_EQ(readFile(dir / "copy.bin"), "");
    copyFile((dir / "missing").c_str(), (dir / "none.bin").c_str());
    EXPECT_FALSE(std::filesystem::exists(dir / "none.bin"));
    EXPECT_EQ(openFileUtf8(nullptr, "rb"), nullptr);
    EXPECT_EQ(openFileUtf8((dir / "missing").c_str(), "rb"), nullptr);
}

// Every backslash becomes '/' in place, and the return value is the string length, 27 here. A null
// pointer gives 0.
TEST(FileHelpers, NativeSeparators) {
    char path[] = "data\\_interface/fonts\\x.cfg";
    EXPECT_EQ(toNativeSeparators(path), 27);
    EXPECT_STREQ(path, "data/_interface/fonts/x.cfg");
    EXPECT_EQ(toNativeSeparators(nullptr), 0);
}
