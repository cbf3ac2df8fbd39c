/*
 * Evaluates single expressions through EvaluateExpressionLine and compares the type and text it
 * returns, divided by a tab.
 */
#include "ExprCommand.h"

#include <gtest/gtest.h>

namespace {

TEST(DataToolExpr, PrintsTypeAndString) {
    struct Row {
        const char* text;
        std::vector<std::string> assignments;
        const char* line;
    };
    // Assignments are expressions too and may use earlier ones: a=2 and b=a+1.5 = 3.5 make a*b =
    // 7. The unset word Ann serves as a string.
    const Row rows[] = {
        {"2+3*4", {}, "int\t14"},
        {"0.5x", {}, "real\t400"},
        {"sysvalue(screen_height)", {}, "int\t600"},
        {"color(1,2,3)", {}, "color\t1,2,3,255"},
        {"a > 3", {}, "bool\ttrue"},
        {"a*b", {"a=2", "b=a+1.5"}, "real\t7"},
        {"name+1", {"name=Ann"}, "string\tAnn1"},
        {"global(x)", {}, "int\t0"},
        {"image(x)", {}, "image\t"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(datatool::EvaluateExpressionLine(row.text, row.assignments), row.line) << row.text;
    }
}

} // namespace
