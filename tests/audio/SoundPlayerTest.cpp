/*
 * Drives SoundPlayer with a fake manager to check repeat limits for effects, and reference counts,
 * fades and pausing for loops. The player asks the manager for an instance and acts on it; the
 * tests then read the outcome from the fields that the fake instance keeps. Time moves only
 * through Tick, so a gap or a fade is an exact number of calls. The manager is declared before the
 * player so that it outlives it.
 */
#include "audio/SoundPlayer.h"
#include "audio/SoundInstance.h"
#include "audio/SoundManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zintra;

namespace {

// Instances that only remember what was done to them.
struct FakeInstance : SoundInstance {
    int soundId = 0;
    double volume = 1.0;
    bool playing = false;
    bool looping = false;
    bool released = false;

    // Leaves the object in FakeManager::made, so a test can still look at it after the player has
    // let go.
    void Release() override {
        playing = false;
        released = true;
    }
    void SetBaseVolume(double) override {}
    void SetBasePan(int) override {}
    void AdjustPitch(double) override {}
    void SetVolume(double v) override { volume = v; }
    void SetPan(int) override {}
    bool Play(bool loop, bool) override {
        playing = true;
        looping = loop;
        return true;
    }
    void Stop() override { playing = false; }
    bool IsPlaying() override { return playing; }
    bool IsReleased() override { return released; }
    double GetVolume() const override { return volume; }
};

// Owns the instances it hands out. They sit behind unique_ptr, so a reference taken by a test
// stays valid when the vector grows. Setting full imitates a manager with no channel left.
struct FakeManager : SoundManager {
    std::vector<std::unique_ptr<FakeInstance>> made;
    bool full = false;

    bool Initialized() const override { return true; }
    int LoadSoundByName(const std::string&) override { return -1; }
    bool LoadSound(int, const std::string&) override { return false; }
    void ReleaseSound(int) override {}
    void SetMasterVolume(double) override {}
    bool SetBaseVolume(int, double) override { return true; }
    bool SetBasePan(int, int) override { return true; }
    // Makes a new instance on each successful call, so the size of made counts the starts that got
    // a channel. A refused request adds nothing.
    SoundInstance* GetSoundInstance(int index) override {
        if (full || index < 0 || index >= kSlotCount) {
            return nullptr;
        }
        made.push_back(std::make_unique<FakeInstance>());
        made.back()->soundId = index;
        return made.back().get();
    }
    SoundInstance* FindPlayingInstance(int) override { return nullptr; }
    void ReleaseAllSounds() override {}
    void ReleaseAllChannels() override {}
    double GetSystemVolume() const override { return 1.0; }
    void SetSystemVolume(double) override {}
    void StopAllSounds() override {}
    void StopSound(int) override {}
    int FirstFreeIndex() const override { return 0; }
    int LoadedSoundCount() const override { return 0; }
};

} // namespace

// A repeat starts only when more ticks than the gap have passed: with gap 5, five ticks are too
// few and six are enough. Gap 0 therefore still blocks a second start in the same tick, and -1
// does not.
TEST(SoundPlayer, RepeatGapCountsTicks) {
    struct Case {
        int gap;
        int ticksBetween;
        size_t started;
    } cases[] = {{0, 0, 1}, {0, 1, 2}, {5, 5, 1}, {5, 6, 2}, {-1, 0, 2}};
    for (const Case& c : cases) {
        FakeManager manager;
        SoundPlayer player(manager);
        player.PlayEffect(4, c.gap, 1.0);
        for (int i = 0; i < c.ticksBetween; ++i) {
            player.Tick();
        }
        player.PlayEffect(4, c.gap, 1.0);
        EXPECT_EQ(manager.made.size(), c.started) << "gap " << c.gap << " after " << c.ticksBetween;
    }
}

TEST(SoundPlayer, EffectPlaysOnceAtItsVolume) {
    FakeManager manager;
    SoundPlayer player(manager);
    player.PlayEffect(9, 0, 0.5);
    ASSERT_EQ(manager.made.size(), 1u);
    EXPECT_TRUE(manager.made[0]->playing);
    EXPECT_FALSE(manager.made[0]->looping);
    EXPECT_DOUBLE_EQ(manager.made[0]->volume, 0.5);
}

// The start that got no channel still begins the gap of 3, so one tick later the same sound is
// held back although a channel is free.
TEST(SoundPlayer, StartIsRecordedEvenWithoutAChannel) {
    FakeManager manager;
    manager.full = true;
    SoundPlayer player(manager);
    player.PlayEffect(4, 3, 1.0);
    manager.full = false;
    player.Tick();
    player.PlayEffect(4, 3, 1.0);
    EXPECT_TRUE(manager.made.empty());
}

// The second start reuses the running instance and raises its count. A fade of 0 takes effect at
// once, and LoopLevel gives -1 once the loop is gone.
TEST(SoundPlayer, LoopStartedTwiceNeedsTwoStops) {
    FakeManager manager;
    SoundPlayer player(manager);
    player.StartLoop(2, 0.0f);
    player.StartLoop(2, 0.0f);
    ASSERT_EQ(manager.made.size(), 1u);
    FakeInstance& loop = *manager.made[0];
    EXPECT_TRUE(loop.looping);
    player.StopLoop(2, 0.0f);
    EXPECT_TRUE(loop.playing);
    EXPECT_FLOAT_EQ(player.LoopLevel(2), 1.0f);
    player.StopLoop(2, 0.0f);
    EXPECT_TRUE(loop.released);
    EXPECT_FLOAT_EQ(player.LoopLevel(2), -1.0f);
}

TEST(SoundPlayer, LoopsFadeInAndOutByTicks) {
    FakeManager manager;
    SoundPlayer player(manager);
    player.StartLoop(2, 0.25f);
    FakeInstance& loop = *manager.made[0];
    EXPECT_DOUBLE_EQ(loop.volume, 0.0);
    for (int i = 0; i < 4; ++i) {
        player.Tick();
    }
    EXPECT_FLOAT_EQ(player.LoopLevel(2), 1.0f);
    EXPECT_DOUBLE_EQ(loop.volume, 1.0);

    // Two starts are now counted, so the first stop only lowers the count and the second begins
    // the fade.
    player.StartLoop(2, 0.25f);
    player.StopLoop(2, 0.5f);
    player.StopLoop(2, 0.5f); // the second stop fades over 1 / 0.5 ticks
    player.Tick();
    EXPECT_DOUBLE_EQ(loop.volume, 0.5);
    EXPECT_FALSE(loop.released);
    // A start while fading out only adds a reference; the fade goes on.
    player.StartLoop(2, 0.0f);
    EXPECT_EQ(manager.made.size(), 1u);
    player.Tick();
    EXPECT_TRUE(loop.released);
    EXPECT_FLOAT_EQ(player.LoopLevel(2), -1.0f);
}

// Loop 1 drops from 1 to 0 in the first tick and is released, and that tick ends there. Loop 2
// gets its step of 0.5 one tick later.
TEST(SoundPlayer, FinishingFadeEndsTheTick) {
    FakeManager manager;
    SoundPlayer player(manager);
    player.StartLoop(1, 0.0f);
    player.StartLoop(2, 0.5f);
    player.StopLoop(1, 1.0f);
    player.Tick();
    EXPECT_TRUE(manager.made[0]->released);
    EXPECT_FLOAT_EQ(player.LoopLevel(2), 0.0f); // waited for the next tick
    player.Tick();
    EXPECT_FLOAT_EQ(player.LoopLevel(2), 0.5f);
}

TEST(SoundPlayer, PausedLoopsGoSilentAndComeBackAtTheirLevel) {
    FakeManager manager;
    SoundPlayer player(manager);
    player.StartLoop(1, 0.0f);
    player.StartLoop(2, 0.0f);
    // Sound 7 has no loop and is passed over. Pausing sets the volume to 0 without stopping the
    // instance, so loop 1 needs no restart afterwards.
    player.SetLoopsPaused(true, {1, 7});
    EXPECT_DOUBLE_EQ(manager.made[0]->volume, 0.0);
    EXPECT_TRUE(manager.made[0]->playing);
    EXPECT_DOUBLE_EQ(manager.made[1]->volume, 1.0);
    player.SetLoopsPaused(false, {1});
    EXPECT_DOUBLE_EQ(manager.made[0]->volume, 1.0);
    player.StopAllLoops();
    EXPECT_TRUE(manager.made[0]->released);
    EXPECT_TRUE(manager.made[1]->released);
}
