/*
 * Tests for the localization table and its loading. The first group feeds text straight into
 * MLocalization::assign through textOf. It checks how keys and values are cut, which diagnostics
 * are traced, and how set and clear change the table. LocalizationFiles sets up a temporary game
 * folder with a script fixture and a configuration, then writes _localization files into data/.
 * Those tests cover loadLocalization, the Localization_keys[] script array and the has_local_text,
 * get_local_text and set_local_text commands, along with placeholder filling and the result's
 * length limit.
 */
#include "engine/resources/resource.h"
#include "engine/system/system.h"
#include "resource/config/configuration.h"
#include "script/values/array_object.h"
#include "script/script_fixture.h"
#include "support/test_support.h"
#include "text/localization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace glint::test {
namespace {

MTextFile textOf(const std::string& bytes) {
    MTextFile file;
    // The byte count is passed as int32_t, and the file is named test.
    file.assignText(bytes.data(), static_cast<int32_t>(bytes.size()), "test");
    return file;
}

// nullopt tells a missing key apart from a key whose text is empty.
std::optional<std::string> lookup(const MLocalization& table, const char* key) {
    const char* text = table.find(intern(key));
    return text ? std::optional<std::string>(text) : std::nullopt;
}

struct Case {
    const char* file;
    const char* key;
    std::optional<std::string> text;
};

TEST(LocalizationTable, CutsKeysAndValues) {
    // Each case gives a file, the key to look up, and the expected text, or nullopt when the key
    // must be absent. Files with two interesting keys appear twice.
    const Case cases[] = {
        {"plain\thello world\n", "plain", "hello world"},
        {"q\t\"say \"\"hi\"\"\"\n", "q", "say \"hi\""},        // doubled quotes, quoted
        {"u\tsay \"\"hi\"\"\n", "u", "say \"hi\""},            // the same unquoted
        {"lone\tab\"cd\nnext\tx\n", "lone", "ab"},              // a lone quote ends the value
        {"lone\tab\"cd\nnext\tx\n", "next", "x"},
        {"rest\t\"ab\" ignored\tz\n", "rest", "ab"},            // after the closing quote
        {"multi\t\"one\r\ntwo\rthree\"\n", "multi", "one\ntwo\nthree"},
        {"tabs\t\"a\tb\"\n", "tabs", "a\tb"},
        {"bare\nafter\tv\n", "bare", ""},                       // no TAB: empty text
        {"bare\nafter\tv\n", "after", "v"},
        {"last", "last", ""},
        {"empty\t\n", "empty", ""},
        {"open\t\"runs to the end", "open", "runs to the end"},
        {"eof\tno line end", "eof", "no line end"},
        {"a\tx\rb\ty\r", "b", "y"},                             // CR-only line ends
        {"a\tx\r\nb\ty\r\n", "b", "y"},
        {";c\tcomment\nc2\tkept\n", ";c", std::nullopt},
        {";c\tcomment\nc2\tkept\n", "c2", "kept"},
        {"\tno key\n\nk\tv\n", "", "no key"},                   // a leading TAB: the key ""
        {"\n\nk\tv\n", "", std::nullopt},                        // blank lines define nothing
        {"Mixed\tcase\n", "mixed", std::nullopt},               // keys are case-sensitive
        {"Mixed\tcase\n", "Mixed", "case"},
        {"utf\t\xC3\xA4\xE2\x82\xAC\n", "utf", "\xC3\xA4\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        // A fresh table for each case, with key diagnostics off.
        MLocalization table;
        table.assign(textOf(c.file), false, nullptr);
        EXPECT_EQ(lookup(table, c.key), c.text) << "file: " << c.file << " key: " << c.key;
    }
}

TEST(LocalizationTable, DiagnosticsCountEveryLineOfAQuotedValue) {
    const char* ends[] = {"\n", "\r\n", "\r"};
    for (const char* end : ends) {
        std::string e = end;
        std::string file = "first\t\"a" + e + "b" + e + "c\"" + e + "; note" + e + e + "first\tlater" + e +
                           "Upper\tu" + e + "ART:Image\tart" + e;
        TraceCapture trace;
        MLocalization table;
        table.assign(textOf(file), true, nullptr);
        EXPECT_EQ(trace.lines().size(), 2u);
        EXPECT_TRUE(trace.contains("[Localization] Duplicate localization key on line 6: first"));
        EXPECT_TRUE(trace.contains("[Localization] Upper-case letter in localization key on line 7: Upper"));
        // The first definition stays; the duplicate is only reported.
        EXPECT_EQ(lookup(table, "first"), "a\nb\nc");
        EXPECT_EQ(lookup(table, "Upper"), "u"); // reported, still usable
        // Keys starting with ART: are not checked for upper case, so only two lines are traced.
        EXPECT_EQ(lookup(table, "ART:Image"), "art");
    }
}

TEST(LocalizationTable, KeyCheckOnlyWhenEnabled) {
    TraceCapture trace;
    MLocalization table;
    table.assign(textOf("Upper\tu\n"), false, nullptr);
    EXPECT_TRUE(trace.lines().empty());
    // The check is on for this call: lower_Upper is flagged, ART: with no letters after it passes,
    // and art:X is flagged.
    table.assign(textOf("lower_Upper\tu\nART:\tx\nart:X\ty\n"), true, nullptr);
    EXPECT_EQ(trace.lines().size(), 2u);
    EXPECT_TRUE(trace.contains("on line 1: lower_Upper"));
    EXPECT_TRUE(trace.contains("on line 3: art:X")); // the exemption is case-sensitive
}

TEST(LocalizationTable, SetReplacesOrInsertsInOrder) {
    MLocalization table;
    table.assign(textOf("b\ttwo\nd\tfour\n"), false, nullptr);
    const char* added[] = {"z", "a", "c", "e", "b"};
    for (const char* key : added)
        table.set(intern(key), intern(std::string("new ") + key));
    EXPECT_EQ(table.count(), 6);
    EXPECT_EQ(lookup(table, "b"), "new b");
    EXPECT_EQ(lookup(table, "d"), "four");
    for (const char* key : added)
        EXPECT_EQ(lookup(table, key), std::string("new ") + key);
    // clear() removes the keys loaded by assign as well.
    table.clear();
    EXPECT_EQ(lookup(table, "d"), std::nullopt);
}

// A game folder with localization files, loaded through the resource layer.
struct LocalizationFiles : ScriptFixture {
    TempDir game;
    // Configuration read from data/game.cfg, which configure() extends with main text.
    MConfiguration config{"data/game.cfg"};

    // The data folder must exist before systemInit uses the game folder as the data path.
    LocalizationFiles() {
        std::filesystem::create_directories(game / "data");
        systemResetForTests();
        systemInit(game.str().c_str());
        resourceInit();
    }
    // The localization table is global, so it is cleared here to keep one test's keys out of the
    // next.
    ~LocalizationFiles() override {
        localization().clear();
        std::filesystem::current_path(std::filesystem::temp_directory_path());
    }
    void write(const std::string& name, const std::string& bytes) { writeFile(game / "data" / name, bytes); }
    void configure(const std::string& text) { config.addMainText(textOf(text)); }

    // Reads the global script variable Localization_keys[]. A missing or non-array variable gives
    // an empty list, and empty slots show as <empty>.
    std::vector<std::string> keyList() {
        std::vector<std::string> keys;
        Value* cell = findVariable(system.global(), KindPlain, intern("Localization_keys[]"), nullptr, false);
        if (!cell || !cell->is(ValueType::Array)) return keys;
        for (Value* item : cell->as<ArrayObject>()->items)
            keys.push_back(item ? valueText(*item) : "<empty>");
        return keys;
    }
    std::optional<std::string> text(const char* key) {
        // Looks up the global table that loadLocalization fills.
        const char* t = localizedText(intern(key));
        return t ? std::optional<std::string>(t) : std::nullopt;
    }
};

TEST_F(LocalizationFiles, FileOfTheLanguageSuffix) {
    EXPECT_EQ(localizationPath(""), "data/_localization.txt");
    EXPECT_EQ(localizationPath("_de"), "data/_localization_de.txt");
    write("_localization.txt", "hello\tHello\n");
    write("_localization_de.txt", "hello\tHallo\n");
    loadLocalization(config, "");
    EXPECT_EQ(text("hello"), "Hello");
    loadLocalization(config, "_de");
    EXPECT_EQ(text("hello"), "Hallo");
    // Loading a suffix without a file leaves neither texts nor keys.
    loadLocalization(config, "_fr"); // missing: the table is emptied
    EXPECT_EQ(text("hello"), std::nullopt);
    EXPECT_TRUE(keyList().empty());
}

TEST_F(LocalizationFiles, Utf16FilesAreDecoded) {
    std::string bytes = "\xFF\xFE";
    // After the FF FE mark, each byte of the text becomes a little-endian 16-bit unit; the
    // expected value is the same text in UTF-8.
    for (char c : std::string("k\tv\xE4\n")) {
        bytes.push_back(c);
        bytes.push_back(0);
    }
    write("_localization.txt", bytes);
    loadLocalization(config, "");
    EXPECT_EQ(text("k"), "v\xC3\xA4");
}

TEST_F(LocalizationFiles, KeysArrayInFileOrderWithoutDuplicates) {
    // zeta is repeated, bare has no TAB, ;skip is a comment line, and mid's quoted value spans two
    // lines.
    write("_localization.txt", "zeta\t1\nalpha\t2\nzeta\t3\nbare\n;skip\tx\nmid\t\"a\nb\"\n");
    loadLocalization(config, "");
    // Keys appear in order of first appearance, and the repeated zeta keeps its first text.
    EXPECT_EQ(keyList(), (std::vector<std::string>{"zeta", "alpha", "bare", "mid"}));
    EXPECT_EQ(text("zeta"), "1");
    write("_localization.txt", "other\tx\n");
    loadLocalization(config, "");
    // A new load replaces the array rather than extending it.
    EXPECT_EQ(keyList(), (std::vector<std::string>{"other"}));
}

TEST_F(LocalizationFiles, LocalizationVersionEnablesTheKeyCheck) {
    write("_localization.txt", "Upper\tu\n");
    loadLocalization(config, "");
    EXPECT_FALSE(traced("Upper-case letter"));
    // Setting BuildLocalizationVersion in the configuration turns the key check on for the next
    // load.
    configure("BuildLocalizationVersion=1\n");
    loadLocalization(config, "");
    EXPECT_TRUE(traced("[Localization] Upper-case letter in localization key on line 1: Upper"));
    EXPECT_EQ(text("Upper"), "u");
}

TEST_F(LocalizationFiles, CommandsFromAScript) {
    write("_localization.txt",
          "score\tYou have % of % points\n"
          "plain\tNo placeholders\n");
    loadLocalization(config, "");
    // Each % takes the next argument in order: missing arguments leave it empty and extra
    // arguments are ignored. A number is not a key. A missing key empties the target, replacing
    // old. set_local_text adds or replaces entries.
    load("init {\n"
         "  has_local_text #has score\n"
         "  has_local_text #has_not missing\n"
         "  has_local_text #has_number 5\n"
         "  get_local_text #both score 3 10\n"
         "  get_local_text #one score 3\n"
         "  get_local_text #none score\n"
         "  get_local_text #plain plain 1 2\n"
         "  set #missing old\n"
         "  get_local_text #missing missing\n"
         "  set_local_text fresh \"New %\"\n"
         "  get_local_text #fresh fresh word\n"
         "  set_local_text plain replaced\n"
         "  get_local_text #replaced plain\n"
         "  has_local_text #has_fresh fresh\n"
         "}\n");
    EXPECT_EQ(number("has"), 1);
    EXPECT_EQ(number("has_not"), 0);
    EXPECT_EQ(number("has_number"), 0);
    EXPECT_EQ(ScriptFixture::text("both"), "You have 3 of 10 points");
    EXPECT_EQ(ScriptFixture::text("one"), "You have 3 of  points");
    EXPECT_EQ(ScriptFixture::text("none"), "You have  of  points");
    EXPECT_EQ(ScriptFixture::text("plain"), "No placeholders");
    EXPECT_TRUE(value("missing").isNone());
    EXPECT_EQ(ScriptFixture::text("fresh"), "New word");
    EXPECT_EQ(ScriptFixture::text("replaced"), "replaced");
    EXPECT_EQ(number("has_fresh"), 1);
    // The stored text keeps its %, since only the result of get_local_text is filled.
    EXPECT_EQ(text("fresh"), "New %");
}

TEST_F(LocalizationFiles, PlaceholderCharacterFromTheConfiguration) {
    write("_localization.txt", "hashed\tLevel # of #, 100%\n");
    loadLocalization(config, "");
    // Static, so the lambda without captures can reach it and each case can change it.
    static Value replaceChar;
    // The read hook answers only the placeholder-character key and reports every other key as
    // unset.
    system.configuration.read = [](Symbol* key, Value& out) {
        if (key != sym::BuildLocalizationReplaceChar()) return false;
        out = replaceChar;
        return true;
    };
    const std::pair<Value, const char*> cases[] = {
        {Value::fromSymbol(intern("#")), "Level 2 of 9, 100%"},
        {Value::fromSymbol(intern("#!")), "Level 2 of 9, 100%"}, // the first character only
        {Value::fromSymbol(intern("")), "Level # of #, 1002"},   // empty: the default '%'
        {Value::fromNumber(35), "Level # of #, 1002"},           // not a string: '%'
    };
    // fill is called once per case, so the placeholder character is read again each time.
    load("fun fill {\n  get_local_text #out hashed 2 9\n}\n");
    for (const auto& [setting, expected] : cases) {
        replaceChar = setting;
        call("fill");
        EXPECT_EQ(ScriptFixture::text("out"), expected) << valueText(setting);
    }
}

TEST_F(LocalizationFiles, LongResultsAreCutAtTheBuffer) {
    // long ends with a placeholder after 3000 characters. short has no placeholder. wide opens
    // with one and ends with a three-byte character.
    write("_localization.txt", "long\t" + std::string(3000, 'x') + "%\nshort\t" + std::string(3000, 'y') +
                                   "\nwide\t%" + std::string(2046, 'w') + "\xE2\x82\xAC\n");
    loadLocalization(config, "");
    load("init {\n  get_local_text #long long 1\n  get_local_text #short short\n"
         "  get_local_text #wide wide\n}\n");
    // The filled result stops at 2047 bytes, so the argument after the 3000 x is never reached.
    EXPECT_EQ(ScriptFixture::text("long"), std::string(2047, 'x'));
    // The euro sign would straddle the end: it goes whole.
    EXPECT_EQ(ScriptFixture::text("wide"), std::string(2046, 'w'));
    // With no placeholder the text is returned as stored, uncut.
    EXPECT_EQ(ScriptFixture::text("short").size(), 3000u); // nothing to replace: the whole text
}

} // namespace
} // namespace glint::test
