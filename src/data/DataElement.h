#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zintra {

// One parameter of a descriptor command: a single word (number, name or quoted string, kept exactly
// as written, quotes included) or a parenthesised list of parameters.
class DataElement {
public:
    virtual ~DataElement() = default;
    // A deep copy.
    virtual std::unique_ptr<DataElement> Duplicate() const = 0;
    bool IsList() const { return isList_; }

protected:
    explicit DataElement(bool isList) : isList_(isList) {}
    DataElement(const DataElement&) = default;
    DataElement& operator=(const DataElement&) = default;

private:
    bool isList_;
};

class SingleDataElement : public DataElement {
public:
    explicit SingleDataElement(std::string text = {}) : DataElement(false), text(std::move(text)) {}
    std::unique_ptr<DataElement> Duplicate() const override;

    std::string text;
};

// Owns its children; copies duplicate every child.
class ListDataElement : public DataElement {
public:
    ListDataElement() : DataElement(true) {}
    ListDataElement(const ListDataElement& other);
    ListDataElement& operator=(const ListDataElement& other);
    ListDataElement(ListDataElement&&) = default;
    ListDataElement& operator=(ListDataElement&&) = default;
    std::unique_ptr<DataElement> Duplicate() const override;

    size_t Size() const { return children.size(); }
    const DataElement& operator[](size_t index) const { return *children[index]; }
    void Add(std::unique_ptr<DataElement> child) { children.push_back(std::move(child)); }

    std::vector<std::unique_ptr<DataElement>> children;
};

} // namespace zintra
