/*
 * Runs scripts with sound, track and notice commands and checks what they cause, at two levels.
 * SoundScript runs them against AudioEnvironment, which turns requests into lines of text that
 * Taken() hands over and clears. SoundForwarding runs them against a plain AnimationEnvironment
 * wired to a real SoundPlayer over fake sounds and music, and so sees what gets through to those
 * two. In both fixtures Run redefines the animation "main" and attaches a widget playing it. The
 * commands up to the first wait run during that call, so requests can be read without a tick.
 */
#include "support/AnimationTestSupport.h"

#include "audio/SoundInstance.h"
#include "audio/SoundManager.h"
#include "audio/SoundPlayer.h"
#include "audio/TrackInterface.h"

#include <memory>
#include <set>

namespace zintra::test {
namespace {

// Sounds "boom" (3) and "hum" (4), tracks "theme" (7) and "wind" (8).
class SoundHost : public ScriptHost {
public:
    using ScriptHost::ScriptHost;
    // An unknown name gives -1, and the scripts use "nothing" to follow that id through the
    // commands.
    int SoundId(const std::string& name) override { return name == "boom" ? 3 : name == "hum" ? 4 : -1; }
    int TrackId(const std::string& name) override { return name == "theme" ? 7 : name == "wind" ? 8 : -1; }
};

// Records every audio and notice request as a line of text.
class AudioEnvironment : public AnimationEnvironment {
public:
    using AnimationEnvironment::AnimationEnvironment;
    // Sounds and tracks share the one set, which works because their ids (3 and 4, 7 and 8) do not
    // overlap.
    bool IsSoundPlaying(int soundId) override { return playing.count(soundId) > 0; }
    bool IsTrackPlaying(int trackId) override { return playing.count(trackId) > 0; }
    void PlaySound(int soundId, double volume, int delay) override {
        // Volume comes before delay, so "sound 3 0.5 3" is sound 3 at volume 0.5 with delay 3.
        Log("sound " + std::to_string(soundId) + " " + Number(volume) + " " + std::to_string(delay));
    }
    void StopSound(int soundId) override { Log("stop-sound " + std::to_string(soundId)); }
    void StopAllSounds() override { Log("stop-sounds"); }
    void StartSoundLoop(AnimationWidget&, int soundId, float fade) override {
        Log("loop+ " + std::to_string(soundId) + " " + Number(fade));
    }
    void StopSoundLoop(AnimationWidget&, int soundId, float fade) override {
        Log("loop- " + std::to_string(soundId) + " " + Number(fade));
    }
    void PlayTrack(int trackId, double fade, bool sole, bool loop) override {
        // A flag adds a word only when it is set, so "track 8 0.5" stands for neither sole nor
        // loop.
        Log("track " + std::to_string(trackId) + " " + Number(fade) + (sole ? " sole" : "") +
            (loop ? " loop" : ""));
    }
    void StopTrack(int trackId, double fade) override {
        Log("stop-track " + std::to_string(trackId) + " " + Number(fade));
    }
    void StopTracks(const std::string* context, double fade) override {
        // A null context is a request for all tracks and is logged as "*".
        Log("stop-tracks " + (context ? *context : std::string("*")) + " " + Number(fade));
    }
    void PauseTracks(const std::string* context) override {
        Log("pause " + (context ? *context : std::string("*")));
    }
    void ResumeTracks(const std::string* context) override {
        Log("resume " + (context ? *context : std::string("*")));
    }
    // The request is logged even when no notice is shown. A null result tells the script that
    // there is nothing to wait for.
    DynamicWidget* OpenNoticeMenu(AnimationWidget& owner, const std::string& textKey) override {
        Log("notice " + textKey);
        if (!showNotices) {
            return nullptr;
        }
        auto* notice = new DynamicWidget(0, 0, nullptr, 1.0f);
        // The layer is the fixture's root, so a test finds the newest notice as the last child
        // there.
        noticeLayer->AttachChild(notice);
        return notice;
    }
    void LiftScreenPause(AnimationWidget& owner, bool lift) override {
        Log(lift ? "unpause" : "pause again");
    }

    // Prints go to the fixture's recording environment, so they get its tick number and come back
    // through Printed().
    void Print(const std::string& message) override { printTo->Print(message); }

    // Empties the log as it returns it, so each expectation covers only the requests made since
    // the last call.
    std::vector<std::string> Taken() { return std::exchange(log, {}); }

    // Filled by the tests alone: PlaySound and PlayTrack log their request but do not mark
    // anything as playing.
    std::set<int> playing;
    std::vector<std::string> log;
    bool showNotices = true;
    // Borrowed, like printTo below. Both must be set before a script opens a notice or prints, as
    // they are used without a null check.
    WidgetContainer* noticeLayer = nullptr;
    AnimationEnvironment* printTo = nullptr;

private:
    static std::string Number(double value) {
        char text[32];
        // %g keeps six significant digits and drops trailing zeros, so 1.0 becomes "1" and a float
        // fade of 0.1 still reads "0.1" after widening to double.
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    void Log(std::string line) { log.push_back(std::move(line)); }
};

// Fixture for scripts whose audio requests are recorded instead of carried out.
class SoundScript : public ScriptFixture {
protected:
    SoundScript() {
        audio.noticeLayer = root;
        audio.printTo = &environment;
    }

    // Returns the attached animation so a test can query or detach it. It is not removed when
    // done, so animations of earlier calls stay under the root.
    AnimationWidget* Run(const std::string& script) {
        Define("<animation name=\"main\">" + script + "</animation>");
        auto* animation = new AnimationWidget(audio, "main", 0, 0, false);
        root->AttachChild(animation);
        return animation;
    }

    // Must be declared before audio, which is constructed from it.
    SoundHost soundHost{table};
    AudioEnvironment audio{soundHost, table};
};

// A script and the exact requests it must cause, in order.
struct AudioCase {
    const char* script;
    Lines requests;
};

TEST_F(SoundScript, CommandsAskTheEnvironment) {
    // The expected lines also fix the defaults: volume 1, delay 0, fade 0.004, sole and loop on. A
    // fade of 0 or below (0 and -2 here) reaches the environment as 1.
    const AudioCase cases[] = {
        {R"(<sound name="boom"/><sound name="boom" volume="0.5" delay="3"/><sound name="nothing"/>)",
         {"sound 3 1 0", "sound 3 0.5 3", "sound -1 1 0"}},
        {R"(<stop-sound name="hum"/><stop-sounds/>)", {"stop-sound 4", "stop-sounds"}},
        {R"(<play-track name="theme"/><play-track name="wind" fade="0.5" sole="false" loop="false"/>)",
         {"track 7 0.004 sole loop", "track 8 0.5"}},
        {R"(<play-track name="theme" fade="0"/><stop-track name="wind" fade="-2"/><stop-tracks fade="0"/>)",
         {"track 7 1 sole loop", "stop-track 8 1", "stop-tracks * 1"}},
        {R"(<stop-track name="theme"/><stop-tracks context="music"/>)",
         {"stop-track 7 0.004", "stop-tracks music 0.004"}},
        {R"(<pause-tracks/><pause-tracks context="music"/><resume-tracks context="ambient"/><resume-tracks/>)",
         {"pause *", "pause music", "resume ambient", "resume *"}},
    };
    for (const AudioCase& c : cases) {
        Run(c.script);
        // Taking the log after every script keeps one case's requests out of the next.
        EXPECT_EQ(audio.Taken(), c.requests) << c.script;
    }
}

TEST_F(SoundScript, LoopsAreCountedAndReleasedWhenTheAnimationLeaves) {
    // The animation keeps a count per loop: hum is started twice and stopped once, which leaves 1,
    // while boom is started once and stopped twice. The surplus stop is still passed on, but must
    // not drive the count below 0.
    AnimationWidget* animation = Run(
        R"(<start-soundloop name="hum" fade="0.1"/><start-soundloop name="hum"/><start-soundloop name="boom"/>
               <stop-soundloop name="hum" fade="0.2"/><stop-soundloop name="boom"/><stop-soundloop name="boom"/>)");
    EXPECT_EQ(audio.Taken(),
              (Lines{"loop+ 4 0.1", "loop+ 4 0", "loop+ 3 0", "loop- 4 0.2", "loop- 3 0", "loop- 3 0"}));
    // Leaving the tree gives back what is still held: one stop for hum (2 - 1) with fade 0, and
    // none for boom.
    root->DetachChild(animation);
    EXPECT_EQ(audio.Taken(), (Lines{"loop- 4 0"}))
        << "one stop per reference still held, extra stops forgotten";
}

TEST_F(SoundScript, WaitsForSoundsAndTracks) {
    // Makes boom and theme count as playing from the start, so both waits have something to wait
    // for.
    audio.playing = {3, 7};
    Run(R"(<sound name="boom"/><wait-for sound="boom"/><print message="sound_done"/>
           <wait-for track="theme"/><print message="track_done"/>
           <wait-for sound="nothing" time="3" timed_out="late"/><print message="late"/>)");
    Ticks(2);
    EXPECT_EQ(Printed(), Lines{});
    // The wait notices the end of the sound on the next tick, which is tick 3. The script then
    // goes straight on to wait for the track.
    audio.playing.erase(3);
    Ticks(1);
    EXPECT_EQ(Printed(), (Lines{"3:sound_done"}));
    audio.playing.clear();
    // The track wait ends on tick 4. The last wait has time 3 and so ends on tick 7, where the
    // print shows the value true that timed_out stored under "late". Five ticks reach tick 8,
    // which leaves room to see that nothing more is printed.
    Ticks(5);
    EXPECT_EQ(Printed(), (Lines{"4:track_done", "7:true"})) << "an unknown sound waits for the time only";
}

TEST_F(SoundScript, NoticeMenuWaitsUntilTheNoticeIsRemoved) {
    AnimationWidget* animation = Run(R"(<notice-menu text="hello"/><print message="closed"/>)");
    // Without an unpause attribute the pause is lifted, and only after the notice has been
    // requested.
    EXPECT_EQ(audio.Taken(), (Lines{"notice hello", "unpause"}));
    EXPECT_EQ(animation->WaitState(), kWaitNoticeMenu);
    // Time alone does not end this wait, however many ticks pass.
    Ticks(3);
    EXPECT_EQ(Printed(), Lines{});
    Widget* notice = root->Children().back();
    // Removing the notice resumes the script within this call: the print carries tick 3, although
    // no tick has followed. The pause comes back as part of the same step.
    notice->RemoveFromParent();
    EXPECT_EQ(audio.Taken(), (Lines{"pause again"}));
    EXPECT_EQ(Printed(), (Lines{"3:closed"}));
    EXPECT_TRUE(animation->IsFinished());
}

TEST_F(SoundScript, NoticeMenuVariants) {
    // With continue the run ends on the notice without waiting and nothing resumes it.
    AnimationWidget* animation =
        Run(R"(<notice-menu text="a" continue="true" unpause="true"/><print message="after"/>)");
    EXPECT_EQ(audio.Taken(), (Lines{"notice a"})) << "continue never lifts the pause";
    EXPECT_EQ(animation->WaitState(), kWaitNone);
    // Not waiting does not mean idle here: the run is over, yet the animation does not report
    // itself idle.
    EXPECT_FALSE(animation->IsIdle()) << "the run ended on the notice";
    // Remembered so that the second showing can be told apart from an added notice: the child
    // count must stay the same while the last child changes.
    size_t withNotice = root->Children().size();
    Widget* first = root->Children().back();
    Ticks(2);
    EXPECT_EQ(Printed(), Lines{});

    // Showing a notice again removes the one still shown.
    animation->Play("main");
    EXPECT_EQ(audio.Taken(), (Lines{"notice a"}));
    EXPECT_EQ(root->Children().size(), withNotice);
    // Compares addresses only; first has left the tree by now and must not be dereferenced.
    EXPECT_NE(root->Children().back(), first);
    // With continue there is no wait to end, so removing the notice prints nothing, unlike in the
    // test above.
    root->Children().back()->RemoveFromParent();
    EXPECT_EQ(Printed(), Lines{});

    // Without unpause the pause is left alone.
    Run(R"(<notice-menu text="b" unpause="false"/><print message="b_closed"/>)");
    EXPECT_EQ(audio.Taken(), (Lines{"notice b"}));
    root->Children().back()->RemoveFromParent();
    // A pause that was never lifted is not put back, so closing the notice logs nothing.
    EXPECT_EQ(audio.Taken(), Lines{});
    EXPECT_EQ(Printed(), (Lines{"2:b_closed"}));

    // A program without notices lets the script go on.
    audio.showNotices = false;
    Run(R"(<notice-menu text="d"/><print message="no_notice"/>)");
    // The null notice lets the script print during Run, still on tick 2.
    EXPECT_EQ(Printed(), (Lines{"2:no_notice"}));
}

// The default environment's forwarding to the real sound player and a recording music interface.
class FakeInstance : public SoundInstance {
public:
    // Only sets a flag. The object itself lives on in FakeSounds, so a test can still inspect it
    // after its release.
    void Release() override { released = true; }
    void SetBaseVolume(double) override {}
    void SetBasePan(int) override {}
    void AdjustPitch(double) override {}
    void SetVolume(double v) override { volume = v; }
    void SetPan(int) override {}
    // Records the state and reports success. A fake sound never ends by itself; it plays until
    // Stop.
    bool Play(bool, bool) override { return playing = true; }
    void Stop() override { playing = false; }
    bool IsPlaying() override { return playing; }
    bool IsReleased() override { return released; }
    double GetVolume() const override { return volume; }
    bool playing = false;
    bool released = false;
    double volume = 1.0;
};

// Hands out a new FakeInstance for each request and keeps them all, so the tests can count how
// many sounds were really started.
class FakeSounds : public SoundManager {
public:
    bool Initialized() const override { return true; }
    int LoadSoundByName(const std::string&) override { return -1; }
    bool LoadSound(int, const std::string&) override { return false; }
    void ReleaseSound(int) override {}
    void SetMasterVolume(double) override {}
    bool SetBaseVolume(int, double) override { return true; }
    bool SetBasePan(int, int) override { return true; }
    SoundInstance* GetSoundInstance(int index) override {
        // Each instance is a separate heap object, so pointers handed out earlier stay valid when
        // the vector grows.
        made.push_back({index, std::make_unique<FakeInstance>()});
        return made.back().second.get();
    }
    // Looks an instance up by the index it was requested with and returns the oldest one still
    // playing, or null.
    SoundInstance* FindPlayingInstance(int soundId) override {
        for (auto& [id, instance] : made) {
            if (id == soundId && instance->playing) {
                return instance.get();
            }
        }
        return nullptr;
    }
    void ReleaseAllSounds() override {}
    void ReleaseAllChannels() override {}
    double GetSystemVolume() const override { return 1.0; }
    void SetSystemVolume(double) override {}
    // Logged as -1 in the same list as the single stops, so their order can be checked. The
    // instances keep their state.
    void StopAllSounds() override { stops.push_back(-1); }
    void StopSound(int soundId) override { stops.push_back(soundId); }
    int FirstFreeIndex() const override { return 0; }
    int LoadedSoundCount() const override { return 0; }

    std::vector<std::pair<int, std::unique_ptr<FakeInstance>>> made;
    std::vector<int> stops;
};

// Logs the calls that reach the music interface. The stop flag of the fade-outs is left out of the
// text.
class FakeMusic : public TrackInterface {
public:
    // Puts theme (7) in "music" and every other track in "ambient".
    std::string ContextOf(int trackId) const override { return trackId == 7 ? "music" : "ambient"; }
    bool IsPlaying(int trackId) const override { return playing.count(trackId) > 0; }
    void FadeIn(int trackId, int64_t position, double fade, bool loop) override {
        // std::to_string writes six decimals, so a fade of 0.01 reads "0.010000" here, not "0.01"
        // as in AudioEnvironment.
        Log("in " + std::to_string(trackId) + " " + std::to_string(position) + " " + std::to_string(fade) +
            (loop ? " loop" : ""));
    }
    void FadeOut(int trackId, bool stop, double fade) override {
        Log("out " + std::to_string(trackId) + " " + std::to_string(fade));
    }
    void FadeOutAll(bool stop, double fade) override { Log("out all " + std::to_string(fade)); }
    void FadeOutContext(const std::string& context, bool stop, double fade) override {
        Log("out " + context + " " + std::to_string(fade));
    }
    void PauseContext(const std::string& context) override { Log("pause " + context); }
    void ResumeAll() override { Log("resume all"); }

    void Log(std::string line) { log.push_back(std::move(line)); }
    std::set<int> playing;
    std::vector<std::string> log;
};

// Fixture in which the environment under test is the default one, with only the sound manager and
// the music behind it faked.
class SoundForwarding : public ScriptFixture {
protected:
    // Connects the audio before any script runs; the environment is given pointers to members of
    // this fixture.
    SoundForwarding() { forwarding.SetAudio(&player, &sounds, &music); }

    void Run(const std::string& script) {
        Define("<animation name=\"main\">" + script + "</animation>");
        root->AttachChild(new AnimationWidget(forwarding, "main", 0, 0, false));
    }

    FakeSounds sounds;
    // Built from sounds, so it must be declared after it.
    SoundPlayer player{sounds};
    FakeMusic music;
    SoundHost soundHost{table};
    AnimationEnvironment forwarding{soundHost, table};
};

TEST_F(SoundForwarding, TheSamePlayerTickStartsASoundOnce) {
    // Four commands make two instances: the second boom falls in the same player tick as the first
    // and is dropped, so the first one's volume 0.5 stands, and the unknown sound (-1) starts
    // nothing.
    Run(R"(<sound name="boom" volume="0.5"/><sound name="boom"/><sound name="hum" delay="2"/><sound name="nothing"/>)");
    ASSERT_EQ(sounds.made.size(), 2u);
    EXPECT_EQ(sounds.made[0].first, 3);
    EXPECT_EQ(sounds.made[0].second->volume, 0.5);
    EXPECT_EQ(sounds.made[1].first, 4);
    EXPECT_TRUE(forwarding.IsSoundPlaying(3));
    // One tick frees boom to start again, but is not enough for hum with its delay of 2. The next
    // script therefore adds one instance, 2 + 1 = 3.
    player.Tick();
    Run(R"(<sound name="boom"/><sound name="hum" delay="2"/><stop-sound name="hum"/><stop-sounds/>)");
    EXPECT_EQ(sounds.made.size(), 3u) << "boom again after a tick; hum within its delay";
    EXPECT_EQ(sounds.stops, (std::vector<int>{4, -1}));
}

TEST_F(SoundForwarding, LoopsShareOneInstance) {
    // Two starts and one stop leave one reference, so the shared instance must not be released
    // yet.
    Run(R"(<start-soundloop name="hum"/><start-soundloop name="hum"/><stop-soundloop name="hum"/>)");
    ASSERT_EQ(sounds.made.size(), 1u);
    EXPECT_FALSE(sounds.made[0].second->released) << "started twice, stopped once: still playing";
    // Run returns nothing, so the animation is reached as the root's last child. Detaching it
    // gives up the last reference to the loop.
    root->DetachChild(root->Children().back());
    host.ProcessPendingDeletes();
    EXPECT_TRUE(sounds.made[0].second->released) << "leaving the tree releases it";
}

TEST_F(SoundForwarding, SoleTrackStopsItsContextThenFadesIn) {
    music.playing = {7};
    // The sole theme fades out its own context "music" with its own fade of 0.01 before fading in.
    // Wind is not sole, so no "out ambient" comes before it. A fade of 0 arrives as 1 here too.
    Run(R"(<play-track name="theme" fade="0.01"/><play-track name="wind" sole="false" loop="false"/>
           <stop-track name="theme" fade="0"/><stop-tracks fade="0"/><pause-tracks context="music"/><resume-tracks/>)");
    EXPECT_EQ(music.log, (Lines{"out music 0.010000", "in 7 -1 0.010000 loop", "in 8 0 0.004000",
                                "out 7 1.000000", "out all 1.000000", "pause music", "resume all"}));
}

} // namespace
} // namespace zintra::test
