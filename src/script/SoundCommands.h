#pragma once

#include "widgets/RemovalListener.h"

#include <map>
#include <string>

namespace zintra {

class AnimationWidget;
class DynamicWidget;

// What a script animation keeps of the audio and notices it started: the sound loops it holds,
// released when the animation leaves the widget tree (so a loop never outlives the animation that
// started it), and the notice dialog it shows, whose removal resumes the script that waits for it.
// A member of the animation; it watches the animation and the notice through removal listening.
class SoundCommands : public RemovalListener {
public:
    explicit SoundCommands(AnimationWidget& owner) : owner_(owner) {}
    ~SoundCommands() override;
    SoundCommands(const SoundCommands&) = delete;
    SoundCommands& operator=(const SoundCommands&) = delete;

    // Loop references of this animation: sound id -> starts minus stops (no zero entries).
    void StartLoop(int soundId, float fade);
    void StopLoop(int soundId, float fade);
    // One stop without fade for every reference still held.
    void ReleaseLoops();
    const std::map<int, int>& LoopCounts() const { return loops_; }

    // Removes the notice still shown (restoring the pause it lifted), then opens a new one through
    // the environment; null when the program shows none. With unpause the screen's pause is lifted
    // while the notice shows.
    DynamicWidget* ShowNotice(const std::string& textKey, bool unpause);
    DynamicWidget* Notice() const { return notice_; }

    void WidgetRemoved(Widget* widget) override;

private:
    // Forgets the notice; restores the pause when it was lifted for it.
    void ForgetNotice();

    AnimationWidget& owner_;
    std::map<int, int> loops_;
    bool watchingOwner_ = false;
    DynamicWidget* notice_ = nullptr;
    bool pauseLifted_ = false;
};

} // namespace zintra
