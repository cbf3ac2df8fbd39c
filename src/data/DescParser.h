#pragma once

#include "data/DataElement.h"
#include "data/EncodingParser.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zintra {

// The reader of the descriptor language: a file of commands ended by ";", each a command word and
// parameters (words, numbers, quoted strings, parenthesised lists), with "#" comment lines and
// "Define"d names. Every command is split into data elements and handed to HandleCommand; a failed
// command stops the file. Font descriptors (FontData) derive from it and implement the commands.
class DescParser : public EncodingParser {
public:
    // Bit 0: ";" ends a command.
    static constexpr int kSemicolonEndsCommand = 1;

    DescParser();
    ~DescParser() override;

    // The folders the file is looked for in, in order ("" is the working folder). By default only "".
    void SetResourceFolders(std::vector<std::string> folders) { resourceFolders_ = std::move(folders); }

    // Reads and runs every command of the file; false when the file is missing or a command failed
    // (ErrorText says why, FailedLine and FailedCommandText where).
    bool LoadDescriptor(const std::string& fileName);
    // Splits one command and hands it to HandleCommand; an empty text succeeds.
    bool ExecuteCommandText(const std::string& text);

    // The definition of a name (compared upper-cased), or null.
    virtual const DataElement* FindDefine(const std::string& name) const;
    const std::map<std::string, std::unique_ptr<DataElement>>& Defines() const { return defines_; }

    // The text of the command being read, and where the last failed command was.
    const std::string& CommandText() const { return commandText_; }
    int FailedLine() const { return failedLine_; }
    const std::string& FailedCommandText() const { return failedCommandText_; }

    // Helpers for command handlers.
    // The first character is a digit, "-", "+", an apostrophe or a double quote.
    static bool IsLiteral(std::string_view text);
    // Drops the enclosing quotes; a doubled quote inside stands for one.
    static std::string Unquote(std::string_view text);
    // Copies a list with quoted words unquoted and defined names replaced by their definitions.
    bool ExpandList(const ListDataElement& list, ListDataElement& out);
    bool GetString(const DataElement& element, std::string& out) const;
    bool GetList(const DataElement& element, ListDataElement& out);
    bool GetStringList(const DataElement& element, std::vector<std::string>& out);
    bool GetNumberList(const DataElement& element, std::vector<double>& out);
    // An optional "-", decimal digits, optionally "." and more digits; anything else fails with 0.
    static bool ParseNumber(std::string_view text, double& value);
    // A single element's text; a list as "(" + children joined by ", " + ")".
    static std::string ToText(const DataElement& element);

protected:
    // The command word is element 0 (never a list); the handler compares it without regard to case.
    virtual bool HandleCommand(const ListDataElement& command) = 0;
    // The "Define" command; handlers call it for that word.
    bool HandleDefine(const ListDataElement& command);

    int options_ = kSemicolonEndsCommand;

private:
    // Splits text from pos into list; nested is true inside parentheses.
    bool ParseList(const std::string& text, size_t& pos, ListDataElement& list, bool nested);

    std::vector<std::string> resourceFolders_{""};
    std::string commandText_;
    std::map<std::string, std::unique_ptr<DataElement>> defines_;
    int failedLine_ = 0;
    std::string failedCommandText_;
};

// Upper-cases ASCII letters; descriptor names and tags are compared this way.
std::string UpperCased(std::string_view text);

} // namespace zintra
