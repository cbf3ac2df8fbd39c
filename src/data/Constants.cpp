#include "data/Constants.h"

namespace zintra {

namespace {

// Written by the loader thread before any screen reads it, or by the developer reload on the main
// thread; no lock.
VariableMap& ConstantTable() {
    static VariableMap table;
    return table;
}

// Archive keys ignore case and the kind of slash, so "Colors.xml" and "COLORS.XML" are one file.
std::string FileKey(const std::string& file) {
    std::string key = file;
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c == '/') {
            c = '\\';
        }
    }
    return key;
}

} // namespace

Constants::Constants(ExpressionHost& host, ErrorReporter* reporter)
    : Parser(reporter), context_(ConstantTable(), host) {}

bool Constants::LoadAll() {
    MarkRead("constants.xml");
    bool loaded = LoadPropertyXml("constants.xml");
    // Indexes, not iterators: reading an included file may add more files to the list.
    for (size_t i = 0; i < includes_.size(); ++i) {
        std::string file = includes_[i];
        LoadPropertyXml(file);
    }
    return loaded;
}

bool Constants::Load(ExpressionHost& host, ErrorReporter* reporter) {
    Constants constants(host, reporter);
    return constants.LoadAll();
}

Value Constants::Lookup(const std::string& name) {
    auto found = ConstantTable().find(name);
    return found == ConstantTable().end() ? Value() : found->second;
}

float Constants::LookupReal(const std::string& name) {
    return Lookup(name).ToReal();
}

int Constants::LookupInt(const std::string& name, int fallback) {
    auto found = ConstantTable().find(name);
    return found == ConstantTable().end() ? fallback : found->second.ToInt();
}

float Constants::LookupReal(const std::string& name, float fallback) {
    auto found = ConstantTable().find(name);
    return found == ConstantTable().end() ? fallback : found->second.ToReal();
}

bool Constants::IsDefined(const std::string& name) {
    return ConstantTable().count(name) != 0;
}

void Constants::Clear() {
    ConstantTable().clear();
}

VariableMap& Constants::Table() {
    return ConstantTable();
}

void Constants::MarkRead(const std::string& file) {
    seen_.insert(FileKey(file));
}

void Constants::StartElement(const std::string& name, const std::map<std::string, std::string>& attributes) {
    if (name == "define") {
        for (const auto& [constant, text] : attributes) {
            Value value = context_.Evaluate(text);
            ConstantTable().insert_or_assign(constant, std::move(value));
        }
    } else if (name == "include") {
        for (const auto& [attribute, file] : attributes) {
            if (seen_.insert(FileKey(file)).second) {
                includes_.push_back(file);
            }
        }
    }
}

} // namespace zintra
