// The desktop's answers to the platform services: fixed answers, event
// counters, alert records, opening a URL and copying into the documents.
#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <thread>

#include "engine/resources/resource.h"
#include "script/files/file_commands.h"
#include "script/script_fixture.h"
#include "support/test_support.h"

using namespace glint;
using namespace glint::test;

namespace {

// Every query here runs once in init, and the test then checks the value it left in its variable.
TEST_F(ScriptFixture, DeviceQueriesGetTheDesktopsFixedAnswers) {
    load("init {\n"
         "  get_device_name #device\n  get_bundle_version #bundle\n"
         "  get_saved_photo_status #photos\n  check_connection #online\n"
         "  get_portrait_orientation #portrait\n  get_landscape_orientation #landscape\n"
         "  set #roll 5\n  get_device_roll #roll\n  get_device_pitch #pitch\n  get_device_yaw #yaw\n"
         "  set #kept 5\n  text_to_speech #kept en\n  save_to_camera_roll #kept\n"
         "}\n");
    EXPECT_EQ(text("device"), "Win");
    ASSERT_TRUE(value("bundle").isString());
    EXPECT_EQ(text("bundle"), "");
    // These four status queries all report 1 on the desktop.
    for (const char* answer : {"photos", "online", "portrait", "landscape"}) EXPECT_EQ(number(answer), 1) << answer;
    // Roll is set to 5 first, so reading 0 shows that the query overwrites the variable instead of
    // leaving it as it was.
    for (const char* answer : {"roll", "pitch", "yaw"}) EXPECT_EQ(number(answer), 0) << answer;
    // Speech and saving to the camera roll take the variable as input and leave it unchanged at 5.
    EXPECT_EQ(number("kept"), 5);
}

// The counters live as long as the process, so the test reads how much
// they moved.
TEST_F(ScriptFixture, EventCountersShareKindsFourAndSix) {
    // Read is called before and after events, so only the change in each count is checked.
    load("fun read {\n"
         "  get_flurry_log_count 4 #four\n  get_flurry_log_count 5 #five\n  get_flurry_log_count 15 #fifteen\n"
         "}\n"
         "fun events {\n"
         "  log_event 4 x\n  log_event 6.2 x\n  log_event 5 x\n  log_event 12 x\n  log_event 15 x\n"
         "  log_event 15 x\n  log_event 3 x\n"
         "}\n"
         "fun others {\n"
         "  set #other 1\n  get_flurry_log_count 12 #other\n"
         "  set #zero 1\n  get_flurry_log_count 0 #zero\n  set #nokind 1\n  get_flurry_log_count ? #nokind\n"
         "}\n");
    call("read");
    // These are baselines: earlier tests in the same process may already have moved the counters.
    double four = number("four"), five = number("five"), fifteen = number("fifteen");
    call("events");
    call("read");
    EXPECT_EQ(number("four") - four, 2); // 4 and 6 (6.2 rounds to 6)
    EXPECT_EQ(number("five") - five, 1);
    // Kind 15 is logged twice in events.
    EXPECT_EQ(number("fifteen") - fifteen, 2);
    call("others");
    // Kind 12 is logged once but has no counter, so the query writes 0.
    EXPECT_EQ(number("other"), 0); // kinds without a counter read 0
    // A kind of 0 or none does not write 0. It leaves the variable holding none, even though it
    // held 1 before.
    EXPECT_TRUE(value("zero").isNone());
    EXPECT_TRUE(value("nokind").isNone());
}

// Alerts are only recorded here. Nothing runs a button's function.
TEST_F(ScriptFixture, AlertsAreQueuedWithNumbersAndButtons) {
    // Buttons come as label/function pairs, and ? gives a button with no function.
    load("fun yes {\n}\n"
         "init {\n"
         "  show_alert rate_title rate_text rate_yes &yes rate_later ?\n"
         "  show_alert saved_title saved_text\n"
         "}\n");
    const auto& alerts = system.alerts.records();
    ASSERT_EQ(alerts.size(), 2u);
    // Numbers start at 1 and follow the order of the show_alert calls.
    EXPECT_EQ(alerts[0].number, 1);
    EXPECT_EQ(alerts[1].number, 2);
    EXPECT_EQ(alerts[0].title, intern("rate_title"));
    EXPECT_EQ(alerts[0].message, intern("rate_text"));
    ASSERT_EQ(alerts[0].buttons.size(), 2u);
    EXPECT_EQ(alerts[0].buttons[0].label, intern("rate_yes"));
    EXPECT_EQ(alerts[0].buttons[0].function.pointer, function("yes"));
    EXPECT_EQ(alerts[0].buttons[1].label, intern("rate_later"));
    EXPECT_TRUE(alerts[0].buttons[1].function.isNone());
    EXPECT_TRUE(alerts[1].buttons.empty());
}

// Home and configuration folder for one test: the documents folder is the
// home folder when no user-dirs file names another.
class DocumentsTest : public ScriptFixture {
protected:
    // HOME is moved into the temporary root, and XDG_CONFIG_HOME points to an empty config folder,
    // so the documents folder resolves to root/home.
    DocumentsTest() {
        resourceInit(); // the source is read through the resource layer
        const char* home = std::getenv("HOME");
        oldHome_ = home ? home : "";
        documents = std::filesystem::path(root.str()) / "home";
        std::filesystem::create_directories(documents);
        setenv("HOME", documents.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        // The file commands, and the copy into documents with them, accept sources only below the
        // game and user folders given here.
        registerFileCommands(&folders);
    }
    // The original HOME is put back and the file commands are detached so later tests see neither.
    ~DocumentsTest() override {
        registerFileCommands(nullptr);
        setenv("HOME", oldHome_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    // This builds one save_document_file statement with both paths quoted.
    std::string save(const std::string& source, const std::string& destination) {
        return "  save_document_file \"" + source + "\" \"" + destination + "\"\n";
    }

    TempDir root;
    std::filesystem::path documents;
    // Sources are read only from below these, as the file commands read.
    ScriptFolders folders{(root / "game").string(), (root / "user").string()};

private:
    // This is the HOME value from before the test. It is an empty string when HOME was unset.
    std::string oldHome_;
};

TEST_F(DocumentsTest, SaveDocumentFileCopiesOnlyBelowTheDocumentsFolder) {
    std::string source = (root / "game/picture.png").string();
    // The explicit length of 11 keeps the zero byte, so the copy must be byte for byte, not a C
    // string.
    writeFile(source, std::string("\x89PNG\0\x01 body", 11));
    writeFile(documents / "old.txt", "an older and longer document");
    // There are seven copies. A backslash counts as a folder separator, old.txt is replaced, and
    // the two ../ paths climb out of the documents folder. A destination ending in / names no
    // file, and missing.png has no source.
    load("init {\n" + save(source, "shots/2024/picture.png") + save(source, "notes\\copy.png") +
         save(source, "old.txt") + save(source, "../outside.png") + save(source, "shots/../../outside2.png") +
         save(source, "shots/") + save((root / "missing.png").string(), "missing.png") + "}\n");
    EXPECT_EQ(readFile(documents / "shots/2024/picture.png"), std::string("\x89PNG\0\x01 body", 11));
    EXPECT_EQ(readFile(documents / "notes/copy.png"), std::string("\x89PNG\0\x01 body", 11));
    // The old 28-byte file is cut down to the 11 copied bytes, with no tail of the old text left.
    EXPECT_EQ(readFile(documents / "old.txt"), std::string("\x89PNG\0\x01 body", 11)); // replaced whole
    EXPECT_FALSE(std::filesystem::exists(root / "outside.png"));
    EXPECT_FALSE(std::filesystem::exists(root / "outside2.png"));
    EXPECT_FALSE(std::filesystem::exists(documents / "missing.png"));
    // Listing every regular file below documents shows that the refused copies, including
    // "shots/", wrote nothing anywhere.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(documents))
        if (entry.is_regular_file())
            left.push_back(entry.path().lexically_relative(documents).string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"notes/copy.png", "old.txt", "shots/2024/picture.png"}));
}

// The source lies in the game folder or the per-user folder, as for the
// file commands: a game cannot copy the player's other files out.
TEST_F(DocumentsTest, SaveDocumentFileCopiesOnlyFromTheGameAndTheUserFolders) {
    writeFile(root / "game/data/map.png", "map");
    writeFile(root / "user/notes.txt", "notes");
    writeFile(root / "secret.txt", "secret");
    std::string game = (root / "game").string();
    // There are five copies. The last three name a file outside both folders: once directly, and
    // twice through .. segments that start inside the game folder.
    load("init {\n" + save(game + "/data/map.png", "map.png") + save((root / "user/notes.txt").string(), "notes.txt") +
         save((root / "secret.txt").string(), "secret1.txt") + save(game + "/../secret.txt", "secret2.txt") +
         save(game + "/data/../../secret.txt", "secret3.txt") + "}\n");
    EXPECT_EQ(readFile(documents / "map.png"), "map");
    EXPECT_EQ(readFile(documents / "notes.txt"), "notes");
    for (const char* name : {"secret1.txt", "secret2.txt", "secret3.txt"})
        EXPECT_FALSE(std::filesystem::exists(documents / name)) << name;
    // Each of the three refused copies writes one trace line.
    EXPECT_EQ(tracedCount("save_document_file: "), 3) << traceText();
}

// The desktop's handler is whatever xdg-open the PATH finds first.
TEST_F(ScriptFixture, OpenUrlHandsTheUrlToTheDesktopsHandler) {
    // The fake xdg-open in this folder goes first on the PATH, so open_url runs it.
    TempDir bin;
    std::string record = (bin / "opened.txt").string();
    // Writing to .part and then renaming means the record appears only once it is complete, so the
    // polling below never reads half a URL.
    writeFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + record + ".part' && mv '" + record + ".part' '" +
                                    record + "'\n");
    // This makes the script executable for its owner.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    std::string oldPath = std::getenv("PATH");
    setenv("PATH", (bin.str() + ":" + oldPath).c_str(), 1);
    load("init {\n  open_url \"\"\n  open_url \"https://example.org/help?page=2\"\n}\n");
    // PATH is put back as soon as load returns, once open_url has started the handler.
    setenv("PATH", oldPath.c_str(), 1);
    // The handler runs on its own; give it a few seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The record holds exactly the argument the handler received: the second URL.
    EXPECT_EQ(readFile(record), "https://example.org/help?page=2");
}

} // namespace
