#pragma once

#include "motion/Clamp.h"
#include "motion/Controller.h"
#include "motion/Oscillation.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace zintra {

// A widget's running motion: its controllers, oscillations and clamps, each kept by name (a new
// one replaces the old one of the same name). Oscillations and clamps sit on top of the raw
// property values, so every frame and every script write goes through the same bracket: undo the
// clamps, undo the oscillations, change the raw values, advance the oscillations, apply the clamps.
//
// Owned by the widget it drives; the widget clears it first thing in its destructor, while the
// controllers can still release their blocking count.
class MotionRegistry {
public:
    MotionRegistry() = default;
    MotionRegistry(const MotionRegistry&) = delete;
    MotionRegistry& operator=(const MotionRegistry&) = delete;

    // One frame of dt ticks: undo offsets, update the controllers in byte-wise name order (deleting
    // the finished ones), advance the oscillations, apply the clamps.
    void Update(float dt);

    // The bracket around a write of raw property values.
    void RemoveOffsets();
    void RestoreOffsets();
    bool HasOffsets() const { return !oscillations_.empty() || !clamps_.empty(); }

    void AddController(std::unique_ptr<Controller> controller);
    Controller* FindController(std::string_view name);
    bool StopController(std::string_view name);
    void StopAllControllers();
    size_t ControllerCount() const { return controllers_.size(); }

    // A new oscillation shows its offset at once.
    void AddOscillation(std::unique_ptr<Oscillation> oscillation);
    Oscillation* FindOscillation(std::string_view name);
    // With undo the offset is taken away first; without it the property keeps its current value.
    bool StopOscillation(std::string_view name, bool undo);
    void StopAllOscillations(bool undo);
    size_t OscillationCount() const { return oscillations_.size(); }

    // A new clamp acts at once.
    void AddClamp(std::unique_ptr<Clamp> clamp);
    Clamp* FindClamp(std::string_view name);
    // With undo the raw, unclamped value comes back; without it the property keeps its value.
    bool StopClamp(std::string_view name, bool undo);
    void StopAllClamps(bool undo);
    size_t ClampCount() const { return clamps_.size(); }

    // Deletes everything without undoing any offset (the widget is going away).
    void Clear();

private:
    void AdvanceOscillations(float dt);
    void ApplyClamps();
    void UndoClamps();
    void UndoOscillations();

    std::map<std::string, std::unique_ptr<Controller>, std::less<>> controllers_;
    std::map<std::string, std::unique_ptr<Oscillation>, std::less<>> oscillations_;
    std::map<std::string, std::unique_ptr<Clamp>, std::less<>> clamps_;
};

} // namespace zintra
