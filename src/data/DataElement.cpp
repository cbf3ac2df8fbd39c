/*
 * Makes deep copies of a command's parameter tree: Duplicate calls the copy constructor of its
 * class, and the list's copy constructor calls Duplicate on every child, so the two recurse down
 * to the words.
 */
#include "data/DataElement.h"

namespace zintra {

std::unique_ptr<DataElement> SingleDataElement::Duplicate() const {
    return std::make_unique<SingleDataElement>(*this);
}

ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true) {
    children.reserve(other.children.size());
    for (const auto& child : other.children) {
        children.push_back(child->Duplicate());
    }
}

ListDataElement& ListDataElement::operator=(const ListDataElement& other) {
    if (this != &other) {
        // The old children live until the copy is complete, so a list can be assigned from one
        // nested inside it.
        ListDataElement copy(other);
        children = std::move(copy.children);
    }
    return *this;
}

std::unique_ptr<DataElement> ListDataElement::Duplicate() const {
    return std::make_unique<ListDataElement>(*this);
}

} // namespace zintra
