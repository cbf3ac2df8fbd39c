#pragma once

#include <string>
#include <vector>

namespace zintra {

class ControlledWidget;

// Keeps float properties inside bounds. Like oscillations it acts on top of the raw value: apply
// saves the raw values and clamps them, undo puts the raw values back.
class Clamp {
public:
    struct Target {
        float* property; // null entries are skipped
        float min;
        float max; // wins when min > max
    };

    // An empty name gets "clamp%d".
    Clamp(ControlledWidget* widget, std::string name, int changeBits, const std::vector<Target>& targets);
    Clamp(const Clamp&) = delete;
    Clamp& operator=(const Clamp&) = delete;

    const std::string& Name() const { return name_; }

    void Apply();
    // Restores the values saved by the last apply; does nothing when not applied.
    void Undo();

private:
    struct Entry {
        float* property;
        float min;
        float max;
        float saved;
    };

    std::string name_;
    ControlledWidget* widget_;
    std::vector<Entry> entries_;
    int changeBits_;
    bool applied_ = false;
};

} // namespace zintra
