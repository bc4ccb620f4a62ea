/*
 * Tests MConfiguration parsing and lookups on in-memory text instead of files. The Config helper
 * feeds a main text and an optional override text through addMainText and addOverrideText, and
 * wraps find with checks on the kind of the stored Value. The tests cover which duplicate wins in
 * each text, how keys and values are typed, the typed getters and their fallbacks, the first-item
 * cut, a large key count, and unload with tracing.
 */
#include "engine/system/log.h"
#include "resource/config/configuration.h"
#include "script/symbols/symbol.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace glint;

namespace {

MTextFile textOf(const std::string& bytes) {
    MTextFile file;
    file.assignText(bytes.data(), static_cast<int32_t>(bytes.size()), "test.cfg");
    return file;
}

// A configuration filled from texts instead of files.
struct Config {
    // The main text is added first and the override after it. An empty override is not added at
    // all.
    explicit Config(const std::string& main, const std::string& override = "") {
        config.addMainText(textOf(main));
        if (!override.empty())
            config.addOverrideText(textOf(override));
    }
    const Value* find(const char* key) const { return config.find(intern(key)); }
    // When the key is missing or not a number, records a failure naming the key and returns
    // -12345, so the comparison that follows also fails instead of reading through null.
    double number(const char* key) const {
        const Value* value = find(key);
        EXPECT_TRUE(value && value->isNumber()) << key;
        return value && value->isNumber() ? value->number : -12345;
    }
    // Returns a marker string in the same cases as number(), so a kind mismatch fails both the
    // check and the comparison.
    std::string string(const char* key) const {
        const Value* value = find(key);
        EXPECT_TRUE(value && value->isString()) << key;
        return value && value->isString() ? value->symbol()->text : "<not a string>";
    }
    // test.cfg is the name the unload trace reports.
    MConfiguration config{"test.cfg"};
};

// Shared by every test in this file, so a test that reads it clears it first.
std::vector<std::string> traces;
void collect(const char* line, void*) { traces.emplace_back(line); }

} // namespace

// In the main text the first occurrence wins, so a stays 1. Blank lines are skipped, and ';' lines
// are dropped entirely, stored neither as b nor as ;b, which leaves one entry.
TEST(Configuration, FirstOccurrenceWinsAndCommentsAreSkipped) {
    Config c("a=1\r\n\r\n;b=2\r\na=2\r\n");
    EXPECT_EQ(c.number("a"), 1);
    EXPECT_EQ(c.find("b"), nullptr);
    EXPECT_EQ(c.find(";b"), nullptr);
    EXPECT_EQ(c.config.entryCount(), 1);
}

// In the override the last occurrence wins, so a becomes 4. Keys absent from it keep their main
// values, and keys only in it are added.
TEST(Configuration, OverrideLastOccurrenceWins) {
    Config c("a=1\nkeep=7\na=9\n", "a=3\na=4\nnew=\"x\"\n");
    EXPECT_EQ(c.number("a"), 4);
    EXPECT_EQ(c.number("keep"), 7);
    EXPECT_EQ(c.string("new"), "x");
}

// An override replaces the whole value, so a number can become a string, and getInt then returns
// its fallback.
TEST(Configuration, OverrideMayChangeTheKind) {
    Config c("a=1\n", "a=one\n");
    EXPECT_EQ(c.string("a"), "one");
    EXPECT_EQ(c.config.getInt(intern("a"), -1), -1);
}

// Nothing is trimmed: 'a = 1' is stored under 'a ' as the string ' 1'. Quotes force a string. A
// bare '-', a leading '.' and an empty value are strings. Numbers are parsed at single precision
// and widened. A line without '=' is stored whole under the empty key. Keys are case-sensitive.
TEST(Configuration, KeysAndValuesAreTakenAsWritten) {
    Config c("a = 1\nq=\"12\"\nn=12\nneg=-3.5\nminus=-\nhalf=.5\nempty=\nsmall=0.1\nno equals here\nCase=1\n");
    EXPECT_EQ(c.string("a "), " 1");
    EXPECT_EQ(c.find("a"), nullptr);
    EXPECT_EQ(c.string("q"), "12");
    EXPECT_EQ(c.number("n"), 12);
    EXPECT_EQ(c.number("neg"), -3.5);
    EXPECT_EQ(c.string("minus"), "-");
    EXPECT_EQ(c.string("half"), ".5");
    EXPECT_EQ(c.string("empty"), "");
    EXPECT_EQ(c.number("small"), static_cast<double>(0.1f)) << "single precision, widened";
    EXPECT_NEAR(c.number("small"), 0.100000001490116, 1e-15);
    EXPECT_EQ(c.string(""), "no equals here");
    EXPECT_EQ(c.find("case"), nullptr);
}

// getInt rounds half away from zero (2.5 to 3, -2.5 to -3, -0.4 to 0) and clamps to the int range.
// Strings, missing keys and a null key give the fallback. getString returns only string values,
// and getFirstItem takes the text before the first comma, which may be empty.
TEST(Configuration, TypedLookups) {
    Config c("up=2.5\ndown=-2.5\nsmall=-0.4\nhuge=99999999999\ntiny=-99999999999\ns=\"text\"\nlist=png,dds\n"
             "one=png\nlead=,dds\nnum=3\n");
    const MConfiguration& config = c.config;
    struct IntCase {
        const char* key;
        int value;
    };
    const IntCase ints[] = {{"up", 3},        {"down", -3},       {"small", 0}, {"huge", INT_MAX},
                            {"tiny", INT_MIN}, {"s", 42},         {"missing", 42}};
    for (const IntCase& i : ints)
        EXPECT_EQ(config.getInt(intern(i.key), 42), i.value) << i.key;
    EXPECT_EQ(config.getInt(nullptr, 42), 42);

    EXPECT_FLOAT_EQ(config.getFloat(intern("up"), 0), 2.5f);
    EXPECT_FLOAT_EQ(config.getFloat(intern("s"), 7), 7);

    Symbol* fallback = intern("fallback");
    EXPECT_EQ(config.getString(intern("s"), fallback), intern("text"));
    EXPECT_EQ(config.getString(intern("num"), fallback), fallback);
    EXPECT_EQ(config.getString(nullptr, fallback), fallback);

    EXPECT_EQ(config.getFirstItem(intern("list"), fallback), intern("png"));
    EXPECT_EQ(config.getFirstItem(intern("one"), fallback), intern("png"));
    EXPECT_EQ(config.getFirstItem(intern("lead"), fallback), intern(""));
    EXPECT_EQ(config.getFirstItem(intern("num"), fallback), fallback);
    EXPECT_EQ(config.getFirstItem(intern("missing"), fallback), fallback);
}

// Only the first 1023 bytes of the first item are kept, so a 1500-byte item is cut.
TEST(Configuration, FirstItemIsCutAt1023Bytes) {
    std::string item(1500, 'x');
    Config c("list=" + item + ",rest\n");
    Symbol* first = c.config.getFirstItem(intern("list"), nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first->text), item.substr(0, 1023));
}

// Enough keys to fill several entry blocks, added out of order.
TEST(Configuration, ManyKeys) {
    // Because 13 and 350 share no factor, i*13 % 350 visits each of 0..349 exactly once in
    // scrambled order. The first key added is key337, from 349*13 = 4537 and 4537 - 4200 = 337.
    std::string text;
    for (int i = 349; i >= 0; --i)
        text += "key" + std::to_string(i * 13 % 350) + "=" + std::to_string(i * 13 % 350) + "\n";
    Config c(text);
    EXPECT_EQ(c.config.entryCount(), 350);
    for (int i = 0; i < 350; ++i)
        EXPECT_EQ(c.config.getInt(intern(("key" + std::to_string(i)).c_str()), -1), i);
}

// unload with tracing off records nothing. With tracing on, a second unload still traces even
// though the configuration is already empty. Afterwards lookups miss and the kind stays
// Configuration.
TEST(Configuration, UnloadEmptiesAndTraces) {
    Config c("a=1\n");
    traces.clear();
    setTraceSink(collect, nullptr);
    c.config.unload();
    setResourceTrace(true);
    c.config.unload();
    setResourceTrace(false);
    setTraceSink(nullptr, nullptr);
    EXPECT_EQ(c.find("a"), nullptr);
    EXPECT_EQ(c.config.getInt(intern("a"), 5), 5);
    EXPECT_EQ(traces, std::vector<std::string>{"UNLOAD test.cfg"});
    EXPECT_EQ(c.config.kind, ResourceKind::Configuration);
}
