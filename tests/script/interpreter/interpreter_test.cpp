#include "script/values/array_object.h"
#include "script/script_fixture.h"

using namespace glint;
using glint::test::ScriptFixture;

TEST_F(ScriptFixture, InitBlocksRunAtLinking) {
    load("init {\n  set #x 5\n  add #x 2.5\n}\n");
    EXPECT_EQ(number("x"), 7.5) << traceText();
}

// Conditions and arithmetic between locals, variables and constants take a
// shorter way than those with indexes and members: both must agree.
TEST_F(ScriptFixture, EveryKindOfOperandComparesAndComputesAlike) {
    struct Case {
        const char* condition;
        int branch; // 1: the if block, 2: the else block
    };
    const Case cases[] = {
        {"%l = 3", 1},          {"#v = %l", 1},
        {"#arr[2] = 3", 1},     {"3 = #arr[].tag", 1},
        {"#arr[2] <> #v", 2},   {"%l < #arr[].tag", 2},
        {"#missing = 0", 1},    {"#missing < %l", 1},
        {"\"b\" > \"a\"", 1},   {"#arr[-1] >= \"b\"", 2},
        {"%l >= 3.0004", 1},    {"%l >= 3.0005", 2}, // 1/2048 steps
        {"#p.n = 3", 1},        {"#p.n > %l", 2},
        {"%l <= #v", 1},        {"#v > %l", 2},
        {"3 <> 3", 2},          {"#missing <= #arr[1]", 1},
    };
    std::string script = "class box {\n  init {\n    set this.n 1\n    add this.n 2\n  }\n}\n"
                         "init {\n  set %l 3\n  set #v 3\n  set #arr[2] 3\n  set #arr[3] \"a\"\n"
                         "  set #arr[].tag 3\n  new #p -box\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string r = "#r" + std::to_string(i);
        script += std::string("  if ") + cases[i].condition + " {\n    set " + r + " 1\n  } else {\n    set " + r +
                  " 2\n  }\n";
    }
    // Results computed from indexes and members into locals, and back.
    script += "  set %a #arr[2]\n  mul %a #p.n\n  set #product %a\n"
              "  set %b 10\n  imod %b #arr[].tag\n  add #arr[2] %b\n  sub #p.n %b\n";
    // Between locals, variables and constants, and with one cell on both
    // sides.
    script += "  set %c %l\n  add %c %c\n  set #w #v\n  mul #w #w\n  idiv #w 2\n  sub %c #w\n"
              "  set #sum %c\n  add 7 %c\n"
              "}\n";
    load(script);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(number(("r" + std::to_string(i)).c_str()), cases[i].branch) << cases[i].condition;
    EXPECT_EQ(number("product"), 9);
    EXPECT_EQ(value("arr[]").as<ArrayObject>()->at(2)->number, 4);
    EXPECT_EQ(value("p").as<ScriptInstance>()->members.get(intern("n"))->number, 2);
    EXPECT_EQ(number("w"), 4);
    EXPECT_EQ(number("sum"), 2);
    EXPECT_FALSE(traced("ERROR")) << traceText();
}

// An else belongs to the if right before it: its block runs when that if's
// condition, short or general, does not hold, and never after any other
// statement.
TEST_F(ScriptFixture, AnElseRunsOnlyRightAfterAnIfThatFails) {
    struct Case {
        const char* name;
        const char* statements; // "mark x" notes that x ran
        const char* ran;
    };
    const Case cases[] = {
        {"comparison holds", "if %one = 1 {\n mark a\n} else {\n mark b\n}", "a"},
        {"comparison fails", "if %one = 2 {\n mark a\n} else {\n mark b\n}", "b"},
        {"chain fails", "if %one = 1 and %one = 2 {\n mark a\n} else {\n mark b\n}", "b"},
        {"truth fails", "if 0 {\n mark a\n} else {\n mark b\n}", "b"},
        {"no else", "if %one = 2 {\n mark a\n}\nmark c", "c"},
        {"statement between", "if %one = 2 {\n mark a\n}\nmark c\nelse {\n mark b\n}", "c"},
        {"else of a nested if", "if %one = 1 {\n if %one = 2 {\n  mark a\n } else {\n  mark b\n }\n}", "b"},
        {"break in an else", "for %i 1 3 {\n if %i < 2 {\n  mark a\n } else {\n  break\n }\n mark c\n}", "ac"},
    };
    std::string script = "init {\n  set %one 1\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string mark = "set_str #ran" + std::to_string(i) + " #ran" + std::to_string(i) + " ";
        std::string statements = cases[i].statements;
        for (size_t at; (at = statements.find("mark ")) != std::string::npos;) statements.replace(at, 5, mark);
        script += "  set_str #ran" + std::to_string(i) + "\n" + statements + "\n";
    }
    load(script + "}\n");
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(text(("ran" + std::to_string(i)).c_str()), cases[i].ran) << cases[i].name;
    EXPECT_FALSE(traced("ERROR")) << traceText();
}
