// The authors' script reference, docs/scripting.md, against the engine: its
// command list must be the set of commands a started engine registers, and
// its runnable examples must print what the page says they print.
#include "app/engine_fixture.h"

#include "script/script_system.h"

#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace glint;
using namespace glint::test;

namespace {

// Each call reads the page afresh from the source tree's docs folder.
std::string reference() { return readFile(sourceDir() / "docs" / "scripting.md"); }

// The names of the items "- `name ...`" under "## Built-in commands".
std::set<std::string> documentedCommands(const std::string& page) {
    std::set<std::string> names;
    // The newlines on both sides make the heading match only as a whole line. Without that section
    // the set stays empty, and every registered command then shows up as missing.
    size_t section = page.find("\n## Built-in commands\n");
    if (section == std::string::npos) return names;
    std::string rest = page.substr(section);
    // The capture stops at the first character outside lower-case letters, digits and underscores,
    // so "- `goto scene`" yields goto. The search runs from the heading to the end of the page, so
    // items under later headings count too.
    std::regex item(R"(\n- `([a-z_][a-z0-9_]*))");
    for (std::sregex_iterator it(rest.begin(), rest.end(), item), end; it != end; ++it)
        names.insert((*it)[1].str());
    return names;
}

std::set<std::string> registeredCommands() {
    std::set<std::string> names;
    // Only function cells implemented as BuiltIn count. Script-defined functions and entries
    // without a cell are left out.
    for (VariableEntry* entry : script().global().list(KindFunction))
        if (entry->cell && entry->cell->is(ValueType::Function) &&
            entry->cell->as<ScriptFunction>()->impl == FunctionImpl::BuiltIn)
            names.insert(entry->name->text);
    return names;
}

std::string joined(const std::set<std::string>& names) {
    // Each name gets a leading space, so an empty set joins to "", the value the expectations
    // compare against. The set's order keeps the names sorted in failure messages.
    std::string text;
    for (const std::string& name : names) text += " " + name;
    return text;
}

struct Example {
    std::string script;
    // The captured tick count as digits, or empty when the script fence gives none.
    std::string ticks;
    std::string output;
};

// A fence "script" or "script ticks=N" followed by a fence "output".
std::vector<Example> runnableExamples(const std::string& page) {
    std::vector<Example> examples;
    // Bodies stop at the first backtick, so an example cannot contain one. Group 2 holds the tick
    // digits, group 3 the script and group 4 the output, and \s* allows blank lines between the
    // two fences.
    std::regex pair("```script( ticks=([0-9]+))?\n([^`]*)```\\s*```output\n([^`]*)```");
    for (std::sregex_iterator it(page.begin(), page.end(), pair), end; it != end; ++it)
        examples.push_back({(*it)[3].str(), (*it)[2].str(), (*it)[4].str()});
    return examples;
}

TEST_F(EngineFixture, TheScriptReferenceListsExactlyTheRegisteredCommands) {
    makeGame();
    start();
    std::set<std::string> registered = registeredCommands();
    std::set<std::string> documented = documentedCommands(reference());
    // The floor ensures the comparison covers a full registry. Without it, a start that registered
    // almost nothing could pass against a page that lists almost nothing.
    ASSERT_GT(registered.size(), 100u);
    std::set<std::string> missing, unknown;
    for (const std::string& name : registered)
        if (!documented.count(name)) missing.insert(name);
    for (const std::string& name : documented)
        if (!registered.count(name)) unknown.insert(name);
    EXPECT_EQ(joined(missing), "") << "registered but not documented";
    EXPECT_EQ(joined(unknown), "") << "documented but not registered";
}

TEST(ScriptReference, RunnableExamplesPrintWhatThePageShows) {
    std::vector<Example> examples = runnableExamples(reference());
    // The floor ensures the pattern still finds examples. Without it, zero matches would pass the
    // loop unnoticed.
    ASSERT_GE(examples.size(), 4u);
    TempDir dir;
    for (size_t i = 0; i < examples.size(); ++i) {
        const Example& example = examples[i];
        std::filesystem::path file = dir / ("example" + std::to_string(i) + ".script");
        writeFile(file, example.script);
        // --ticks is passed only when the fence gave a count.
        std::string ticks = example.ticks.empty() ? "" : " --ticks " + example.ticks;
        CommandResult result =
            runCommand(shellQuote(toolPath()) + " script run " + shellQuote(file.string()) + ticks);
        EXPECT_EQ(result.status, 0) << example.script;
        // The output must match the fence body exactly, including the newline that ends it.
        EXPECT_EQ(result.out, example.output) << example.script;
        EXPECT_EQ(result.err, "") << example.script;
    }
}

} // namespace
