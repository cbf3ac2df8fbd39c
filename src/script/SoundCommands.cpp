// The object-free script commands of sound effects, sound loops, music tracks and notices.
#include "script/SoundCommands.h"

#include "expr/ExpressionHost.h"
#include "script/AnimationWidget.h"

namespace zintra {

// Ends both listenings, so that neither the owner nor a notice still showing calls back into a
// destroyed listener.
SoundCommands::~SoundCommands() {
    if (watchingOwner_) {
        owner_.RemoveRemovalListener(this);
    }
    if (notice_) {
        notice_->RemoveRemovalListener(this);
    }
    // An animation deleted while still in the tree never heard of its removal.
    ReleaseLoops();
}

// Counts one reference per start, even for a sound already looping: two starts and one stop of the
// same id leave a count of 1. The owner is watched from the first start on, and the flag prevents
// a second registration.
void SoundCommands::StartLoop(int soundId, float fade) {
    ++loops_[soundId];
    if (!watchingOwner_) {
        owner_.AddRemovalListener(this);
        watchingOwner_ = true;
    }
    owner_.Environment().StartSoundLoop(owner_, soundId, fade);
}

void SoundCommands::StopLoop(int soundId, float fade) {
    auto found = loops_.find(soundId);
    // The count drops only when an entry exists, and the entry goes when it reaches zero. A stop
    // without a matching start changes no count but is still passed to the environment below.
    if (found != loops_.end() && --found->second <= 0) {
        loops_.erase(found);
    }
    owner_.Environment().StopSoundLoop(owner_, soundId, fade);
}

void SoundCommands::ReleaseLoops() {
    // The counts are moved out first, so loops_ is already empty while the environment is called,
    // and a second release finds nothing to stop. A held entry of 7 -> 2 gives two stops for sound
    // 7.
    std::map<int, int> held = std::move(loops_);
    loops_.clear();
    for (const auto& [soundId, count] : held) {
        for (int i = 0; i < count; ++i) {
            owner_.Environment().StopSoundLoop(owner_, soundId, 0.0f);
        }
    }
}

DynamicWidget* SoundCommands::ShowNotice(const std::string& textKey, bool unpause) {
    if (DynamicWidget* previous = notice_) {
        // Must come before the removal: once the listener is gone, taking the old notice away does
        // not reach WidgetRemoved and so cannot resume a script waiting on it. It also clears
        // notice_, hence the local copy.
        ForgetNotice();
        previous->RemoveFromParent();
    }
    DynamicWidget* notice = owner_.Environment().OpenNoticeMenu(owner_, textKey);
    // By now the previous notice is gone and its pause restored, so a failed opening leaves no
    // notice and no lifted pause.
    if (!notice) {
        return nullptr;
    }
    notice_ = notice;
    notice_->AddRemovalListener(this);
    if (unpause) {
        owner_.Environment().LiftScreenPause(owner_, true);
        pauseLifted_ = true;
    }
    return notice_;
}

void SoundCommands::ForgetNotice() {
    if (notice_) {
        notice_->RemoveRemovalListener(this);
        notice_ = nullptr;
    }
    if (pauseLifted_) {
        // Cleared before the call, so the pause is restored once for each time it was lifted.
        pauseLifted_ = false;
        owner_.Environment().LiftScreenPause(owner_, false);
    }
}

void SoundCommands::WidgetRemoved(Widget* widget) {
    if (widget == &owner_) {
        // Lets a later StartLoop register with the owner again, should the animation return to the
        // tree.
        watchingOwner_ = false;
        ReleaseLoops();
        return;
    }
    if (widget == notice_) {
        // With the pointer cleared first, ForgetNotice skips unregistering and only restores the
        // pause.
        notice_ = nullptr; // it no longer tells anyone
        ForgetNotice();
        // Only a script that is waiting for the notice is resumed, and only while its animation
        // has a manager. The pause is already back in place when it runs.
        if (owner_.WaitState() == kWaitNoticeMenu && owner_.Manager()) {
            owner_.Run(true);
        }
    }
}

void AnimationWidget::AddSoundCommands(CommandTable& table) {
    table.Add({"sound", "stop-sound", "stop-sounds", "start-soundloop", "stop-soundloop", "play-track",
               "stop-track", "stop-tracks", "pause-tracks", "resume-tracks", "notice-menu"},
              [](AnimationWidget& script, const AnimationCommand& command) -> std::optional<ScriptStep> {
                  return script.RunSoundCommand(command);
              });
}

// Matches the command by name and tells the script loop how to proceed: GoOn moves past the
// command, Block stops at it, and an empty result means the name is none of those handled here.
std::optional<AnimationWidget::Step> AnimationWidget::RunSoundCommand(const AnimationCommand& command) {
    const std::string& name = command.name;
    auto text = [&](std::string_view attribute) {
        return Argument(command, attribute, Value::String("")).ToString();
    };
    // Track fades that are not positive would never finish: they become 1 (at once).
    auto trackFade = [&] {
        float fade = Argument(command, "fade", Value::Real(0.004f)).ToReal();
        // A missing fade gives 0.004, while 0 or -0.5 gives 1.
        return fade > 0.0f ? fade : 1.0f;
    };
    // Keeps a missing context apart from one that is present but empty: the first reaches the
    // environment as a null pointer, the second as a pointer to an empty string.
    auto context = [&]() -> std::optional<std::string> {
        if (!command.Has("context")) {
            return std::nullopt;
        }
        return text("context");
    };
    ExpressionHost& host = environment_.Host();
    if (name == "sound") {
        environment_.PlaySound(host.SoundId(text("name")),
                               Argument(command, "volume", Value::Int(1)).ToReal(),
                               Argument(command, "delay", Value::Int(0)).ToInt());
    } else if (name == "stop-sound") {
        environment_.StopSound(host.SoundId(text("name")));
    } else if (name == "stop-sounds") {
        environment_.StopAllSounds();
    } else if (name == "start-soundloop" || name == "stop-soundloop") {
        int soundId = host.SoundId(text("name"));
        // Unlike track fades, loop fades are passed on as given, with 0 when missing.
        float fade = Argument(command, "fade", Value::Int(0)).ToReal();
        if (name == "start-soundloop") {
            soundCommands_.StartLoop(soundId, fade);
        } else {
            soundCommands_.StopLoop(soundId, fade);
        }
    } else if (name == "play-track") {
        environment_.PlayTrack(host.TrackId(text("name")), trackFade(),
                               Argument(command, "sole", Value::Bool(true)).ToBool(),
                               Argument(command, "loop", Value::Bool(true)).ToBool());
    } else if (name == "stop-track") {
        environment_.StopTrack(host.TrackId(text("name")), trackFade());
    } else if (name == "stop-tracks") {
        std::optional<std::string> only = context();
        environment_.StopTracks(only ? &*only : nullptr, trackFade());
    } else if (name == "pause-tracks" || name == "resume-tracks") {
        std::optional<std::string> only = context();
        if (name == "pause-tracks") {
            environment_.PauseTracks(only ? &*only : nullptr);
        } else {
            environment_.ResumeTracks(only ? &*only : nullptr);
        }
    } else if (name == "notice-menu") {
        bool keepGoing = Argument(command, "continue", Value::Bool(false)).ToBool();
        // A true "continue" rules out lifting the pause, whatever "unpause" says. With neither
        // attribute given, the pause is lifted and the script waits.
        bool unpause = !keepGoing && Argument(command, "unpause", Value::Bool(true)).ToBool();
        if (!soundCommands_.ShowNotice(text("text"), unpause)) {
            return Step::GoOn; // no notice to wait for
        }
        if (keepGoing) {
            return Step::Block; // stays on this command; nothing resumes it by itself
        }
        // Set only once a notice is open. WidgetRemoved looks for this state when the notice goes
        // and then runs the script again.
        waitState_ = kWaitNoticeMenu;
        return Step::Block;
    } else {
        return std::nullopt;
    }
    return Step::GoOn;
}

} // namespace zintra
