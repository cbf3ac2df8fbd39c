/*
 * Lists a descriptor's commands by running the engine's own descriptor parser with a handler that
 * accepts whatever it is given. The parser calls the handler once per command, the handler
 * collects text lines, and the listing is printed only after parsing ends, with the error line
 * last.
 */
#include "DescCommand.h"

#include "DataOptions.h"

#include "data/DescParser.h"
#include "pak/PakInterface.h"

#include <cstdio>
#include <strings.h>

namespace datatool {

namespace {

// Accepts every command: lists it, and keeps the definitions so later commands can use them.
class ListingParser : public zintra::DescParser {
public:
    std::string lines;

protected:
    bool HandleCommand(const zintra::ListDataElement& command) override {
        std::string line;
        for (size_t i = 0; i < command.Size(); ++i) {
            line += (i > 0 ? " " : "") + ToText(command[i]);
        }
        lines += line + "\n";
        // Matched without regard to case, and only after the line is stored, so a Define that
        // fails is still listed. Element 0 is read unchecked, so a command must have at least one
        // element.
        if (strcasecmp(ToText(command[0]).c_str(), "Define") == 0) {
            return HandleDefine(command);
        }
        return true;
    }
};

} // namespace

bool DescribeDescriptor(const std::string& path, std::string& out) {
    ListingParser parser;
    bool ok = parser.LoadDescriptor(path);
    out = parser.lines;
    if (!ok) {
        // A positive FailedLine wins; otherwise the parser's current line is reported.
        int line = parser.FailedLine() > 0 ? parser.FailedLine() : parser.LineNumber();
        out += "error: " + parser.ErrorText() + " on line " + std::to_string(line) + "\n";
    }
    return ok;
}

int RunDesc(const CommandArgs& args) {
    if (args.words.size() != 1) {
        std::fprintf(stderr, "usage: datatool desc FILE [--data DIR] [--pak PAK]\n");
        return 2;
    }
    zintra::PakInterface pak;
    if (!ApplyDataOptions(args, pak)) {
        return 1;
    }
    std::string out;
    bool ok = DescribeDescriptor(args.words[0], out);
    std::fputs(out.c_str(), stdout);
    return ok ? 0 : 1;
}

} // namespace datatool
