#pragma once

#include <string>

namespace zintra {

class AnimationTable;
class CommandTable;
class AnimationWidget;
class DynamicWidget;
class SoundManager;
class SoundPlayer;
class TrackInterface;
class ExpressionHost;
class RenderDevice;
class WidgetContainer;
struct AnimationCommand;

// What scripted animations need from the program around them: the expression host, the table of
// definitions, the application's own script commands, the debug output, message boxes, the
// screen's root container and the state of sounds and music. The application answers with its own
// subclass; the defaults describe a bare framework, which is what tools and tests start from.
// Borrowed by every animation; it must outlive them.
class AnimationEnvironment {
public:
    AnimationEnvironment(ExpressionHost& host, AnimationTable& table) : host_(host), table_(table) {}
    virtual ~AnimationEnvironment() = default;
    AnimationEnvironment(const AnimationEnvironment&) = delete;
    AnimationEnvironment& operator=(const AnimationEnvironment&) = delete;

    ExpressionHost& Host() const { return host_; }
    AnimationTable& Table() const { return table_; }
    // The commands scripts run; the interpreter's own unless the application adds more.
    virtual const CommandTable& Commands() const;

    // The application's command hook, offered each command after the animation's own:
    // 0 = not handled, 1 = handled and the script blocks there, 2 = handled, go on.
    virtual int CommandHook(AnimationWidget& animation, const AnimationCommand& command) { return 0; }
    // "print": one line of diagnostics (standard error by default).
    virtual void Print(const std::string& message);
    // "breakpoint": a message box; nothing by default.
    virtual void ShowMessage(const std::string& title, const std::string& text) {}
    // What the standard controls and text widgets ask of the program: a one-shot sound (ids
    // outside 0..1023 play nothing; by default through the sound player at full volume), the
    // pointer's cursor kind (0 pointer, 1 hand, 2 dragging, 3 text) and the system clipboard. By
    // default the cursor stays and the clipboard is empty.
    virtual void PlayControlSound(int soundId) { PlaySound(soundId, 1.0, 0); }
    virtual void SetCursorKind(int kind) {}
    virtual std::string ClipboardText() { return {}; }
    virtual void SetClipboardText(const std::string& text) {}

    // Where "overlay" adds its full-screen animations; null means the root of the animation's own
    // widget tree.
    virtual WidgetContainer* ScreenRoot() { return nullptr; }
    // Sounds and music. The operations below forward to the audio objects given here and do
    // nothing without them (any of the three may be null); they are borrowed and must outlive the
    // animations. Ids outside 0-1023 play nothing. Fades are level steps per tick.
    void SetAudio(SoundPlayer* player, SoundManager* sounds, TrackInterface* tracks);
    // Whether a sound instance or a music track is still playing.
    virtual bool IsSoundPlaying(int soundId);
    virtual bool IsTrackPlaying(int trackId);
    // Starts the sound unless it started no more than delay player ticks ago.
    virtual void PlaySound(int soundId, double volume, int delay);
    virtual void StopSound(int soundId);
    virtual void StopAllSounds();
    // Reference-counted looping sounds: a running loop only gains a reference. `owner` is the
    // animation whose script started the loop; a screen counts the loops of its scripts so that
    // they pause while it is inactive.
    virtual void StartSoundLoop(AnimationWidget& owner, int soundId, float fade);
    virtual void StopSoundLoop(AnimationWidget& owner, int soundId, float fade);
    // Fades the track in with the loop flag, carrying on where it is when it already plays and
    // from the start otherwise; sole first stops the other tracks of its context with the fade.
    virtual void PlayTrack(int trackId, double fade, bool sole, bool loop);
    virtual void StopTrack(int trackId, double fade);
    // The tracks of one context, or all of them when context is null.
    virtual void StopTracks(const std::string* context, double fade);
    virtual void PauseTracks(const std::string* context);
    virtual void ResumeTracks(const std::string* context);

    // "notice-menu": opens a notice dialog with that text key (title and body are the texts of the
    // key with "_title" and "_text"; font "menu", layer 2, no menu behind it) on top of everything
    // and returns it; the animation listens for its removal. Null when the program shows no
    // notices: the script then goes on.
    virtual DynamicWidget* OpenNoticeMenu(AnimationWidget& owner, const std::string& textKey) {
        return nullptr;
    }
    // Lifts the pause of the screen that owns the animation while its notice shows (lift true),
    // and puts it back as it was when the notice closes (lift false).
    virtual void LiftScreenPause(AnimationWidget& owner, bool lift) {}
    // The current player's name, for "[player]" in texts; empty without a player.
    virtual std::string PlayerName() { return {}; }
    // The device shaders and pictures are made on; null without one.
    virtual RenderDevice* Device() { return nullptr; }

    // Commands one run, together with the runs it starts (children that run as they are added),
    // may execute before it lets the frame go on; the scripts continue in the next update, so a
    // loop without a wait cannot hang the program and a script cannot multiply itself at once.
    int StepBudget() const { return stepBudget_; }
    void SetStepBudget(int budget) { stepBudget_ = budget > 0 ? budget : 1; }
    // Runs started from inside other runs (a child that runs as it is added, which starts another,
    // ...) nest at most this deep; a deeper run waits for the next update. A script that starts
    // itself cannot exhaust the stack this way.
    static constexpr int kMaxRunDepth = 32;
    int& RunDepth() { return runDepth_; }
    // Steps left to the outermost run in progress and the runs nested in it.
    int& ChainSteps() { return chainSteps_; }

private:
    int stepBudget_ = 100000;
    int runDepth_ = 0;
    int chainSteps_ = 0;
    SoundPlayer* soundPlayer_ = nullptr;
    SoundManager* sounds_ = nullptr;
    TrackInterface* tracks_ = nullptr;
    ExpressionHost& host_;
    AnimationTable& table_;
};

} // namespace zintra
