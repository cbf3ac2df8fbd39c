/*
 * Hands out int numbers for live float and int storage and turns them back into pointers or
 * values. Registration, lookup and release all go through one function-local static table, which
 * files an entry twice, by number and by address. Registering yields the number, the resolve and
 * read calls look it up again, and releasing a memory range drops the matching entries from both
 * maps.
 */
#include "expr/PropertyReference.h"

#include "expr/Value.h"

#include <map>
#include <unordered_map>

namespace zintra {

namespace {

struct Target {
    void* address = nullptr;
    bool isFloat = true;
};

// Register and ReleaseRange change both maps together, so that a number and its address appear and
// vanish as a pair. byAddress is ordered because ReleaseRange walks a span of neighbouring
// addresses.
struct ReferenceTable {
    std::unordered_map<int, Target> byReference;
    std::map<const void*, int> byAddress;
    int next = 1; // 0 is the null reference
};

ReferenceTable& Table() {
    static ReferenceTable table;
    return table;
}

int Register(void* address, bool isFloat) {
    if (address == nullptr) {
        return 0;
    }
    ReferenceTable& table = Table();
    auto found = table.byAddress.find(address);
    if (found != table.byAddress.end()) {
        Target& target = table.byReference[found->second];
        if (target.isFloat == isFloat) {
            return found->second;
        }
        // The same storage now holds the other kind of number: hand out a fresh reference.
        table.byReference.erase(found->second);
        table.byAddress.erase(found);
    }
    if (table.next <= 0) {
        table.next = 1; // wrapped after two billion registrations; old numbers are long gone
    }
    int reference = table.next++;
    table.byReference[reference] = Target{address, isFloat};
    table.byAddress[address] = reference;
    return reference;
}

const Target* Find(int reference) {
    ReferenceTable& table = Table();
    auto found = table.byReference.find(reference);
    return found == table.byReference.end() ? nullptr : &found->second;
}

} // namespace

int PropertyReference::ForFloat(float* target) {
    return Register(target, true);
}

int PropertyReference::ForInt(int* target) {
    return Register(target, false);
}

float* PropertyReference::ResolveFloat(int reference) {
    const Target* target = Find(reference);
    return target && target->isFloat ? static_cast<float*>(target->address) : nullptr;
}

int* PropertyReference::ResolveInt(int reference) {
    const Target* target = Find(reference);
    return target && !target->isFloat ? static_cast<int*>(target->address) : nullptr;
}

float PropertyReference::ReadReal(int reference) {
    const Target* target = Find(reference);
    if (!target) {
        return 0.0f;
    }
    return target->isFloat ? *static_cast<float*>(target->address)
                           : static_cast<float>(*static_cast<int*>(target->address));
}

int PropertyReference::ReadInt(int reference) {
    const Target* target = Find(reference);
    if (!target) {
        return 0;
    }
    // A float is cut toward zero, so 2.9 reads as 2 and -2.9 as -2.
    return target->isFloat ? TruncateToInt(*static_cast<float*>(target->address))
                           : *static_cast<int*>(target->address);
}

void PropertyReference::ReleaseRange(const void* begin, const void* end) {
    ReferenceTable& table = Table();
    // Starts at the first registered address not below begin; an entry exactly at end stays.
    auto it = table.byAddress.lower_bound(begin);
    while (it != table.byAddress.end() && std::less<const void*>()(it->first, end)) {
        // The number goes first, while the address entry that holds it still exists.
        table.byReference.erase(it->second);
        it = table.byAddress.erase(it);
    }
}

} // namespace zintra
