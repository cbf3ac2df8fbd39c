#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zintra {

// One script command: the element name, its attributes (all but "if" and "unless", stored as
// written; they are expressions evaluated when the command runs), the two condition texts and
// the commands of its child elements.
struct AnimationCommand {
    std::string name;
    std::map<std::string, std::string, std::less<>> attributes;
    std::string ifCondition;     // runs only when true; empty = always
    std::string unlessCondition; // skipped when true; empty = never
    std::vector<AnimationCommand> children;

    bool Has(std::string_view attribute) const { return attributes.find(attribute) != attributes.end(); }
    // The attribute's text; empty when absent.
    const std::string& Attr(std::string_view attribute) const;
};

// A named script: its top-level commands. The two extra texts and the three tables are kept with
// every definition but nothing fills them yet.
struct AnimationDefinition {
    std::string name;
    std::string extra1;
    std::string extra2;
    std::vector<AnimationCommand> commands;
    std::map<std::string, std::string> table1;
    std::map<std::string, std::string> table2;
    std::map<std::string, std::string> table3;
};

// Every animation definition by name, in byte-wise name order. Definitions are shared: an
// animation running one keeps it alive even when a reload replaces it in the table.
class AnimationTable {
public:
    // The table of the running program.
    static AnimationTable& Process();

    // The definition of that name; an empty one is created when there is none.
    std::shared_ptr<AnimationDefinition> FindOrCreate(const std::string& name);
    // Null when there is none; creates nothing.
    std::shared_ptr<AnimationDefinition> Find(const std::string& name) const;
    bool Exists(const std::string& name) const { return definitions_.count(name) != 0; }
    // A new empty definition under that name, replacing any earlier one.
    std::shared_ptr<AnimationDefinition> Redefine(const std::string& name);
    void Clear() { definitions_.clear(); }

    const std::map<std::string, std::shared_ptr<AnimationDefinition>>& Definitions() const {
        return definitions_;
    }

private:
    std::map<std::string, std::shared_ptr<AnimationDefinition>> definitions_;
};

} // namespace zintra
