/*
 * Runs a widget's motion in layers: controllers write raw values, oscillations add offsets to
 * them, and clamps limit the sums. Changing a lower layer means taking off the layers above it and
 * putting them back afterwards, in the opposite order. Adding or stopping an oscillation or clamp
 * follows the same scheme, limited to the layers concerned.
 */
#include "motion/MotionRegistry.h"

namespace zintra {

void MotionRegistry::Update(float dt) {
    // Read once, so the same answer opens and closes the bracket around the controllers.
    bool offsets = HasOffsets();
    if (offsets) {
        RemoveOffsets();
    }
    for (auto it = controllers_.begin(); it != controllers_.end();) {
        // erase returns the next iterator, so the loop goes on past a deleted controller; deleting
        // it also releases its blocking count.
        if (it->second->Update(dt)) {
            it = controllers_.erase(it);
        } else {
            ++it;
        }
    }
    if (offsets) {
        AdvanceOscillations(dt);
        ApplyClamps();
    }
}

void MotionRegistry::RemoveOffsets() {
    UndoClamps();
    UndoOscillations();
}

// Advancing by 0 keeps the phases where they are, so the offsets return without time moving on.
void MotionRegistry::RestoreOffsets() {
    AdvanceOscillations(0.0f);
    ApplyClamps();
}

void MotionRegistry::AdvanceOscillations(float dt) {
    for (auto& [name, oscillation] : oscillations_) {
        oscillation->Advance(dt);
    }
}

void MotionRegistry::ApplyClamps() {
    for (auto& [name, clamp] : clamps_) {
        clamp->Apply();
    }
}

void MotionRegistry::UndoClamps() {
    // Newest saved value last: undo in reverse so two clamps on one property restore the raw value.
    for (auto it = clamps_.rbegin(); it != clamps_.rend(); ++it) {
        it->second->Undo();
    }
}

// Offsets are plain sums, so apart from rounding the order of removal does not matter, unlike for
// clamps.
void MotionRegistry::UndoOscillations() {
    for (auto& [name, oscillation] : oscillations_) {
        oscillation->Undo();
    }
}

void MotionRegistry::AddController(std::unique_ptr<Controller> controller) {
    if (!controller) {
        return;
    }
    std::string name = controller->Name();
    // The replaced controller is deleted here, after the new one took its place.
    controllers_.insert_or_assign(std::move(name), std::move(controller));
}

// The registry keeps ownership; the pointer dangles once the controller finishes, is stopped or is
// replaced.
Controller* MotionRegistry::FindController(std::string_view name) {
    auto found = controllers_.find(name);
    return found == controllers_.end() ? nullptr : found->second.get();
}

bool MotionRegistry::StopController(std::string_view name) {
    auto found = controllers_.find(name);
    if (found == controllers_.end()) {
        return false;
    }
    controllers_.erase(found);
    return true;
}

void MotionRegistry::StopAllControllers() {
    controllers_.clear();
}

void MotionRegistry::AddOscillation(std::unique_ptr<Oscillation> oscillation) {
    if (!oscillation) {
        return;
    }
    // Also takes off the offset of an oscillation about to be replaced by name; once deleted, it
    // could no longer subtract it.
    RemoveOffsets();
    std::string name = oscillation->Name();
    oscillations_.insert_or_assign(std::move(name), std::move(oscillation));
    RestoreOffsets();
}

Oscillation* MotionRegistry::FindOscillation(std::string_view name) {
    auto found = oscillations_.find(name);
    return found == oscillations_.end() ? nullptr : found->second.get();
}

bool MotionRegistry::StopOscillation(std::string_view name, bool undo) {
    auto found = oscillations_.find(name);
    if (found == oscillations_.end()) {
        return false;
    }
    if (undo) {
        // Clamps come off first because they hide the sum: with raw 8, offset 4 and a maximum of
        // 10 the property shows 10. Undoing the clamp gives 12, then removing the offset gives 8;
        // subtracting from 10 would leave 6.
        UndoClamps();
        found->second->Undo();
        oscillations_.erase(found);
        ApplyClamps();
    } else {
        // The last offset is no longer subtracted by anyone, so it becomes part of the raw value.
        oscillations_.erase(found);
    }
    return true;
}

void MotionRegistry::StopAllOscillations(bool undo) {
    if (undo) {
        UndoClamps();
        UndoOscillations();
        oscillations_.clear();
        ApplyClamps();
    } else {
        oscillations_.clear();
    }
}

void MotionRegistry::AddClamp(std::unique_ptr<Clamp> clamp) {
    if (!clamp) {
        return;
    }
    // Oscillation offsets can stay, as clamps act on top of them. A clamp replaced by name gives
    // back its saved value here, before it is deleted.
    UndoClamps();
    std::string name = clamp->Name();
    clamps_.insert_or_assign(std::move(name), std::move(clamp));
    ApplyClamps();
}

Clamp* MotionRegistry::FindClamp(std::string_view name) {
    auto found = clamps_.find(name);
    return found == clamps_.end() ? nullptr : found->second.get();
}

bool MotionRegistry::StopClamp(std::string_view name, bool undo) {
    auto found = clamps_.find(name);
    if (found == clamps_.end()) {
        return false;
    }
    if (undo) {
        // Clamps are undone newest last; the ones applied after this one come off first.
        UndoClamps();
        clamps_.erase(found);
        ApplyClamps();
    } else {
        clamps_.erase(found);
    }
    return true;
}

void MotionRegistry::StopAllClamps(bool undo) {
    if (undo) {
        UndoClamps();
    }
    // Without undo the saved raw values are dropped with the clamps, and the properties stay at
    // their clamped values.
    clamps_.clear();
}

void MotionRegistry::Clear() {
    controllers_.clear();
    oscillations_.clear();
    clamps_.clear();
}

} // namespace zintra
