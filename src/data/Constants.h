#pragma once

#include "data/Parser.h"
#include "expr/ExpressionContext.h"
#include "expr/ExpressionHost.h"
#include "expr/Value.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zintra {

// The tunable numbers and names of the data: reads "constants.xml" and every file it includes into
// the process-wide constants table, which expressions ("constant(name)"), widgets and screens read.
// Each "define" attribute is an expression evaluated over the table itself, in attribute order
// (byte-wise by name), so a value may use constants defined before it. "include" attributes name
// further files, read after the current one in the order met; each file is read at most once, so
// an include cycle ends.
//
// Made, loaded and discarded by Load; the table stays until Clear (at shutdown, or before the
// developer reload).
class Constants : public Parser {
public:
    // The host answers what the defining expressions ask beyond the table (screen size, ...).
    explicit Constants(ExpressionHost& host, ErrorReporter* reporter = nullptr);

    // Reads "constants.xml" and then every included file, in list order, including files added
    // while the included ones are read. False when constants.xml could not be read.
    bool LoadAll();
    static bool Load(ExpressionHost& host, ErrorReporter* reporter = nullptr);

    // The constant of that name, or int 0.
    static Value Lookup(const std::string& name);
    static float LookupReal(const std::string& name);
    // The constant as a number, or `fallback` when the tables do not define it (even a constant
    // defined as 0 is taken).
    static int LookupInt(const std::string& name, int fallback);
    static float LookupReal(const std::string& name, float fallback);
    static bool IsDefined(const std::string& name);
    static void Clear();
    // The table itself, in name order; the defining context evaluates over it.
    static VariableMap& Table();

    // The element handler, given the element's name and attributes.
    void StartElement(const std::string& name, const std::map<std::string, std::string>& attributes);

    // Files to read after the current one, in order; a file already read or listed is not added
    // again.
    const std::vector<std::string>& Includes() const { return includes_; }
    // Marks a file as read, so an include of it is skipped.
    void MarkRead(const std::string& file);

protected:
    void OnStartTag(const std::string& name) override { StartElement(name, current.attributes); }

private:
    ExpressionContext context_;
    std::vector<std::string> includes_;
    std::set<std::string> seen_;
};

} // namespace zintra
