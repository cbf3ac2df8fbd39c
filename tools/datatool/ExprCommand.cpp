/*
 * Evaluates one expression from the command line against variables built from the remaining words.
 * The assignments fill a map that the expression context works on, and the text itself is
 * evaluated last, so it can use them all.
 */
#include "ExprCommand.h"

#include "data/TableExpressionHost.h"
#include "expr/ExpressionContext.h"

#include <cstdio>

namespace datatool {

namespace {

// The data tool's world: an 800 x 600 screen and nothing loaded.
class ToolHost : public zintra::TableExpressionHost {
public:
    int ScreenWidth() const override { return 800; }
    int ScreenHeight() const override { return 600; }
};

} // namespace

std::string EvaluateExpressionLine(const std::string& text, const std::vector<std::string>& assignments) {
    ToolHost host;
    zintra::VariableMap variables;
    zintra::ExpressionContext context(variables, host);
    for (const std::string& assignment : assignments) {
        size_t equals = assignment.find('=');
        std::string name = assignment.substr(0, equals);
        // Splits at the first '=' only: "a=b=c" sets a from the text "b=c". A word without '=' is
        // all name, and its value is the result of evaluating an empty text.
        std::string value = equals == std::string::npos ? std::string() : assignment.substr(equals + 1);
        // The right side is evaluated before the map entry is made, so a value can use earlier
        // assignments but not its own new name.
        variables[name] = context.Evaluate(value);
    }
    zintra::Value result = context.Evaluate(text);
    return std::string(zintra::ValueTypeName(result.Type())) + "\t" + result.ToString();
}

int RunExpr(const CommandArgs& args) {
    if (args.words.empty()) {
        std::fprintf(stderr, "usage: datatool expr TEXT [NAME=VALUE ...]\n");
        return 2;
    }
    std::vector<std::string> assignments(args.words.begin() + 1, args.words.end());
    std::printf("%s\n", EvaluateExpressionLine(args.words[0], assignments).c_str());
    return 0;
}

} // namespace datatool
