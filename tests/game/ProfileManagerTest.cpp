/*
 * Checks how player progress is sized, unlocked, timed and kept on disk. The PlayerState tests
 * work on small made-up catalogues, whose set sizes decide the shape of the progress lists. The
 * ProfileManager tests create, rename and select slots, feed start tags to the reader by hand, or
 * let the constructor load a file from the folder. A manager therefore has to be built after the
 * file it should load and before the one it should not. A recording host collects what the manager
 * reports, and the last test kills a saving child process and inspects the file left behind.
 */
#include "game/rules/ProfileManager.h"
#include "data/ErrorReporter.h"
#include "game/MapAttributes.h"
#include "game/rules/Catalogue.h"
#include "game/rules/GameKey.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace glimmora {
namespace {

// A catalogue whose story and bonus sets have the given puzzle counts.
Catalogue MakeCatalogue(const std::vector<int>& story, const std::vector<int>& bonus) {
    Catalogue catalogue;
    Catalogue::PuzzleModes& modes = catalogue.ResetPuzzles(kGameKey);
    // Entry order follows the mode index, so the story list has to come first. The loop reads
    // kModeCount entries, so another mode would need another entry here.
    const std::vector<int>* counts[] = {&story, &bonus};
    for (int mode = 0; mode < kModeCount; ++mode) {
        for (int count : *counts[mode]) {
            // One set is added per number, also for 0: {2, 1, 0} gives three sets, the last
            // without puzzles.
            modes[mode].emplace_back(count);
        }
    }
    return catalogue;
}

// Binary mode keeps the bytes as they are on disk, which the exact comparisons need. A file that
// can't be opened gives an empty string rather than an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh, missing folder per test under the test temp dir.
std::string
TestFolder(const std::string& name = testing::UnitTest::GetInstance()->current_test_info()->name()) {
    // The process id keeps test runs that go on at the same time apart. The default name is looked
    // up at the call, so a second call in the same test returns the same path and deletes what is
    // there; a test that wants to load its own file again must keep the first result.
    std::string folder = testing::TempDir() + "profiles_" + name + "_" + std::to_string(getpid());
    std::filesystem::remove_all(folder);
    return folder;
}

// Stands in for the game around a ProfileManager. playerName holds the latest name, while chosen
// grows with each call, so a test can also see that a call was not made. Setting screenSaver makes
// the manager refuse to save.
class RecordingHost : public ProfileHost {
public:
    void SetPlayerName(const std::string& name) override { playerName = name; }
    void OnPlayerNameChosen(const std::string& name) override { chosen.push_back(name); }
    bool IsScreenSaver() const override { return screenSaver; }

    std::string playerName = "unset";
    std::vector<std::string> chosen;
    bool screenSaver = false;
};

TEST(PlayerState, NewStateIsSizedFromTheCatalogueWithTheFirstPuzzleOpen) {
    Catalogue catalogue = MakeCatalogue({3, 2}, {4});
    PlayerState state(catalogue);
    // ASSERT rather than EXPECT, because the lines below index into this list and would read past
    // its end if it were too short.
    ASSERT_EQ(state.progress[kStoryMode].size(), 2u);
    EXPECT_EQ(state.progress[kStoryMode][0].puzzles.size(), 3u);
    EXPECT_EQ(state.progress[kBonusMode][0].puzzles.size(), 4u);
    // unlock counts the playable puzzles of a set from its start, and 0 means locked. Of the three
    // sets here just the first story set starts with one open puzzle.
    EXPECT_EQ(state.progress[kStoryMode][0].unlock, 1);
    EXPECT_EQ(state.progress[kStoryMode][1].unlock, 0);
    EXPECT_EQ(state.progress[kBonusMode][0].unlock, 0);
    EXPECT_EQ(state.gameName, "glimmora7");
    EXPECT_EQ(state.gameKey, "glimmora7");
    EXPECT_TRUE(state.showNumbers);
    EXPECT_FALSE(state.toggleMode);
}

TEST(PlayerState, PlayTimeCarriesIntoMinutesAndHours) {
    Catalogue catalogue;
    PlayerState state(catalogue);
    state.minutes = 59;
    // A minute is 6000 centiseconds, so the valid range ends at 5999. The first tick reaches 5999;
    // the second wraps to 0 and carries into minute 60, which in turn wraps to 0 and carries into
    // the hour.
    state.centiseconds = 5998;
    state.AddPlayTick();
    EXPECT_EQ(state.centiseconds, 5999);
    state.AddPlayTick();
    EXPECT_EQ(state.centiseconds, 0);
    EXPECT_EQ(state.minutes, 0);
    EXPECT_EQ(state.hours, 1);
    // 4250 centiseconds are 42.5 seconds and the text shows 42, as the fraction is cut off.
    // Minutes are padded to two digits, hours are not; the 1 is the hour carried above.
    state.centiseconds = 4250;
    state.minutes = 7;
    EXPECT_EQ(state.PlayTimeText(), "Total play time: 1:07:42");
}

TEST(PlayerState, CurrentStateFollowsMakeCurrentAndDestruction) {
    Catalogue catalogue;
    {
        PlayerState a(catalogue);
        PlayerState b(catalogue);
        a.MakeCurrent();
        EXPECT_EQ(PlayerState::Current(), &a);
        // The base class has its own Current(), which has to follow the derived one.
        EXPECT_EQ(BasicPlayerState::Current(), &a);
        b.MakeCurrent();
        EXPECT_EQ(PlayerState::Current(), &b);
    }
    // Leaving the block destroys b first, then a. Since b is the current state, its destructor has
    // to clear both pointers, or they would dangle here.
    EXPECT_EQ(PlayerState::Current(), nullptr);
    EXPECT_EQ(BasicPlayerState::Current(), nullptr);
}

TEST(PlayerState, CompletedSetsCountOnlyFullNonEmptySets) {
    // The empty third set is the trap: a plain check that no puzzle is left open would count it as
    // completed.
    Catalogue catalogue = MakeCatalogue({2, 1, 0}, {});
    PlayerState state(catalogue);
    state.progress[kStoryMode][0].puzzles[1].completed = true;
    state.progress[kStoryMode][1].puzzles[0].completed = true;
    // Set 0 has one of two puzzles done and set 1 has its single puzzle done, so the count is 1.
    // It becomes 2 once puzzle 0 of set 0 is done as well.
    EXPECT_EQ(state.CompletedSets(kStoryMode), 1);
    EXPECT_EQ(state.CompletedPuzzles(kStoryMode, 0), 1);
    state.progress[kStoryMode][0].puzzles[0].completed = true;
    EXPECT_EQ(state.CompletedSets(kStoryMode), 2);
    // Set 7 does not exist among the three, and asking for it gives 0 instead of reading outside
    // the list.
    EXPECT_EQ(state.CompletedPuzzles(kStoryMode, 7), 0);
}

TEST(PlayerState, UnlockingFollowsTheStory) {
    // Story: the introduction set of 2, then two sets of 3; bonus: two sets.
    Catalogue catalogue = MakeCatalogue({2, 3, 3}, {2, 2});
    PlayerState state(catalogue);
    const int setsBeforeExtra = 2; // finishing story set 1 opens the bonus mode

    // Entering the story opens the first puzzle of set 1 at once, while set 0 is still unfinished.
    // With set 0 marked as introduced, the next call returns false.
    EXPECT_TRUE(state.EnterStory());
    EXPECT_EQ(state.progress[kStoryMode][1].unlock, 1);
    state.progress[kStoryMode][0].introduced = true;
    EXPECT_FALSE(state.EnterStory());

    // After the mode, set and puzzle indexes come the time and two star flags, the first of which
    // is stored as withoutHints. Puzzle 0 was the newest open one, so unlock goes from 1 to 2 and
    // the current puzzle moves on to 1.
    CompletionResult r = state.CompletePuzzle(kStoryMode, 0, 0, 90, true, false, setsBeforeExtra);
    EXPECT_TRUE(r.firstTime);
    EXPECT_EQ(state.progress[kStoryMode][0].unlock, 2);
    EXPECT_EQ(state.currentPuzzle, 1);
    state.CompletePuzzle(kStoryMode, 0, 1, 80, true, true, setsBeforeExtra);
    // Still 1, not 2: EnterStory had already opened this set, and finishing set 0 must not open a
    // second puzzle in it. What does move is the current country, from set 0 to set 1.
    EXPECT_EQ(state.progress[kStoryMode][1].unlock, 1);
    EXPECT_EQ(state.currentCountry, 1);

    // Story set 1: the newest playable puzzle opens the next; the last opens set 2 and the bonus.
    state.CompletePuzzle(kStoryMode, 1, 0, 50, false, false, setsBeforeExtra);
    EXPECT_EQ(state.progress[kStoryMode][1].unlock, 2);
    state.CompletePuzzle(kStoryMode, 1, 1, 50, false, false, setsBeforeExtra);
    EXPECT_EQ(state.progress[kStoryMode][1].unlock, 3);
    r = state.CompletePuzzle(kStoryMode, 1, 2, 50, false, false, setsBeforeExtra);
    EXPECT_EQ(state.progress[kStoryMode][1].unlock, 3) << "never beyond the puzzle count";
    EXPECT_EQ(state.progress[kStoryMode][2].unlock, 1);
    // Sets 0 and 1 are now both complete, which is the number given as setsBeforeExtra.
    EXPECT_TRUE(r.unlockedBonus);
    EXPECT_EQ(state.progress[kBonusMode][0].unlock, 1);

    // A repeat completion changes no unlock but keeps the shortest time and the latest stars.
    r = state.CompletePuzzle(kStoryMode, 1, 2, 70, true, true, setsBeforeExtra);
    EXPECT_FALSE(r.firstTime);
    EXPECT_FALSE(r.unlockedBonus);
    EXPECT_EQ(state.progress[kStoryMode][2].unlock, 1);
    EXPECT_EQ(state.progress[kBonusMode][0].unlock, 1);
    // A reference, so the checks after the next completion see the changed record. The times
    // arrive as 50, 70 and 40, which leaves 50, 50 and then 40 as the best.
    const PuzzleProgress& p = state.progress[kStoryMode][1].puzzles[2];
    EXPECT_EQ(p.bestTime, 50);
    EXPECT_TRUE(p.withoutHints);
    state.CompletePuzzle(kStoryMode, 1, 2, 40, false, true, setsBeforeExtra);
    EXPECT_EQ(p.bestTime, 40);
    // The flag is lost even though this run was the fastest: best time and stars are kept
    // independently and may come from different runs.
    EXPECT_FALSE(p.withoutHints);

    // The last bonus set has no next set; out-of-range references change nothing.
    state.CompletePuzzle(kBonusMode, 1, 1, 10, false, false, setsBeforeExtra);
    // The bonus mode has sets 0 and 1, and story set 0 has puzzles 0 and 1, so set 5 and puzzle 9
    // both lie outside. A reference that is out of range must not report a first completion.
    EXPECT_FALSE(state.CompletePuzzle(kBonusMode, 5, 0, 10, false, false, setsBeforeExtra).firstTime);
    EXPECT_FALSE(state.CompletePuzzle(kStoryMode, 0, 9, 10, false, false, setsBeforeExtra).firstTime);
}

TEST(EscapeXmlAttribute, WritesWhatTheReaderDecodes) {
    struct Case {
        const char* name;
        const char* written;
    };
    // The ampersand is escaped even where the name already looks like an entity, so that decoding
    // once gives the name back. The entity for a line break is not one of XML's predefined five,
    // so it depends on the game's own reader. Slashes at the end are dropped for good, inner ones
    // stay, and bytes above 127 pass through unchanged.
    const Case cases[] = {
        {"Ann Lee", "Ann Lee"},
        {"A&B", "A&amp;B"},
        {"<b>\"hi\" 'x'", "&lt;b&gt;&quot;hi&quot; &apos;x&apos;"},
        {"two\nlines", "two&cr;lines"},
        {"&amp;", "&amp;amp;"},
        {"a/b//", "a/b"}, // a trailing slash would close the tag
        {"\xe9t\xe9", "\xe9t\xe9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeXmlAttribute(c.name), c.written) << c.name;
    }
}

TEST(ProfileManager, FileTextHasTheExactFormatAndEightProfiles) {
    Catalogue catalogue = MakeCatalogue({2}, {1});
    ProfileManager profiles(catalogue, TestFolder(), nullptr);
    profiles.CreateProfile("Ann & Bo");
    // Slot 0 gets values that differ from the defaults in several places, so a field written under
    // the wrong attribute shows up in the comparison.
    PlayerState& s = *profiles.CurrentState();
    s.seenTutorial = true;
    s.numHints = 2;
    s.hours = 3;
    s.minutes = 4;
    s.centiseconds = 505;
    s.currentCountry = 1;
    // The order is completed, bestTime, withoutHints, withoutMistakes, the same as that of the
    // attributes in the file.
    s.progress[kStoryMode][0].puzzles[1] = {true, 61, false, true};
    s.progress[kStoryMode][0].introduced = true;

    // A free slot is written in full as well, with a new profile's defaults: numbers shown and the
    // first story set open.
    const std::string freeState =
        "<state seen-tutorial=\"0\" num-hints=\"0\" made-mistake=\"0\" seen-hint=\"0\" "
        "disable-tips=\"0\" toggle-mode=\"0\" show-numbers=\"1\" started=\"0\" "
        "hours=\"0\" minutes=\"0\" centiseconds=\"0\">\n"
        "<game name=\"glimmora7\">\n"
        "<game-state current-country=\"0\"/>\n"
        "<mode>\n"
        "<set unlock=\"1\" introduced=\"0\">\n"
        "<puzzle completed=\"0\" best-time=\"0\" without-hints=\"0\" "
        "without-mistakes=\"0\"/>\n"
        "<puzzle completed=\"0\" best-time=\"0\" without-hints=\"0\" "
        "without-mistakes=\"0\"/>\n"
        "</set>\n"
        "</mode>\n"
        "<mode>\n"
        "<set unlock=\"0\" introduced=\"0\">\n"
        "<puzzle completed=\"0\" best-time=\"0\" without-hints=\"0\" "
        "without-mistakes=\"0\"/>\n"
        "</set>\n"
        "</mode>\n"
        "</game>\n"
        "</state>\n";
    // State, game, mode, set and puzzle tags end with a line break, but the profiles and profile
    // tags do not. The comparison is to the byte, so a change of attribute order or spacing fails
    // here too.
    std::string expected = "<profiles selected=\"0\"><profile name=\"Ann &amp; Bo\">"
                           "<state seen-tutorial=\"1\" num-hints=\"2\" made-mistake=\"0\" seen-hint=\"0\" "
                           "disable-tips=\"0\" toggle-mode=\"0\" show-numbers=\"1\" started=\"0\" "
                           "hours=\"3\" minutes=\"4\" centiseconds=\"505\">\n"
                           "<game name=\"glimmora7\">\n"
                           "<game-state current-country=\"1\"/>\n"
                           "<mode>\n"
                           "<set unlock=\"1\" introduced=\"1\">\n"
                           "<puzzle completed=\"0\" best-time=\"0\" without-hints=\"0\" "
                           "without-mistakes=\"0\"/>\n"
                           "<puzzle completed=\"1\" best-time=\"61\" without-hints=\"0\" "
                           "without-mistakes=\"1\"/>\n"
                           "</set>\n"
                           "</mode>\n"
                           "<mode>\n"
                           "<set unlock=\"0\" introduced=\"0\">\n"
                           "<puzzle completed=\"0\" best-time=\"0\" without-hints=\"0\" "
                           "without-mistakes=\"0\"/>\n"
                           "</set>\n"
                           "</mode>\n"
                           "</game>\n"
                           "</state>\n"
                           "</profile>";
    // Starts at 1 because slot 0 is the named profile already in the text.
    for (int i = 1; i < kProfileSlotCount; ++i) {
        expected += "<profile name=\"\">" + freeState + "</profile>";
    }
    expected += "</profiles>";
    EXPECT_EQ(profiles.ProfilesText(), expected);
}

TEST(ProfileManager, RenameToTheSameNameKeepsProgressAndAnotherResetsIt) {
    Catalogue catalogue = MakeCatalogue({2}, {});
    RecordingHost host;
    ProfileManager profiles(catalogue, TestFolder(), &host);
    profiles.CreateProfile("Ann");
    EXPECT_EQ(host.playerName, "Ann");
    // Creating a profile also selects it, which is why the host hears of the choice without a call
    // to SelectProfile.
    EXPECT_EQ(host.chosen, std::vector<std::string>{"Ann"});
    PlayerState* state = profiles.CurrentState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(PlayerState::Current(), state);
    EXPECT_EQ(state->variables["player_name"], zintra::Value::String("Ann"));
    state->progress[kStoryMode][0].puzzles[0].completed = true;
    state->hours = 5;
    // A variable of the test's own, so that the reset below has more than player_name to remove.
    state->variables["x"] = zintra::Value::Int(1);

    // Giving a slot the name it already has is not a reset; progress and hours must survive it.
    profiles.RenameProfile(0, "Ann");
    EXPECT_TRUE(state->progress[kStoryMode][0].puzzles[0].completed);
    EXPECT_EQ(state->hours, 5);

    profiles.RenameProfile(0, "Bea");
    EXPECT_EQ(profiles.Slot(0).name, "Bea");
    EXPECT_FALSE(state->progress[kStoryMode][0].puzzles[0].completed);
    EXPECT_EQ(state->progress[kStoryMode][0].unlock, 1);
    EXPECT_EQ(state->hours, 0);
    // The reset clears player_name along with the rest, so it is not there under the new name
    // either.
    EXPECT_TRUE(state->variables.empty());
    EXPECT_EQ(host.playerName, "Bea");
    // The state is reset in place and not replaced, so the pointer taken before the rename is
    // still valid and scripts or screens holding it would see the cleared values.
    EXPECT_EQ(PlayerState::Current(), state) << "the slot's state object stays current";

    // Renaming to "" frees the slot and leaves the selection alone.
    profiles.RenameProfile(0, "");
    EXPECT_EQ(profiles.Slot(0).name, "");
    EXPECT_EQ(profiles.Selected(), 0);
    // The two indexes just outside the slots. Nothing is checked afterwards; the calls only have
    // to return without touching memory outside the array.
    profiles.RenameProfile(-1, "X");
    profiles.RenameProfile(kProfileSlotCount, "X");
}

TEST(ProfileManager, NinthProfileReplacesSlotSeven) {
    Catalogue catalogue = MakeCatalogue({1}, {});
    ProfileManager profiles(catalogue, TestFolder(), nullptr);
    // With no free slot before it, a new profile takes the lowest index that is left, so the
    // selection runs from 0 to 7.
    for (int i = 0; i < kProfileSlotCount; ++i) {
        profiles.CreateProfile("P" + std::to_string(i));
        EXPECT_EQ(profiles.Selected(), i);
    }
    // Marks the state in slot 7, so that the check below shows the ninth profile did not inherit
    // the replaced player's progress.
    profiles.Slot(7).state->hours = 9;
    profiles.CreateProfile("Ninth");
    EXPECT_EQ(profiles.Selected(), 7);
    EXPECT_EQ(profiles.Slot(7).name, "Ninth");
    EXPECT_EQ(profiles.Slot(7).state->hours, 0);
    EXPECT_EQ(profiles.Slot(6).name, "P6");
    // A freed slot is taken first.
    profiles.RenameProfile(2, "");
    profiles.CreateProfile("Again");
    EXPECT_EQ(profiles.Selected(), 2);
}

TEST(ProfileManager, SelectingOutsideTheSlotsKeepsTheSelection) {
    Catalogue catalogue = MakeCatalogue({1}, {});
    RecordingHost host;
    ProfileManager profiles(catalogue, TestFolder(), &host);
    // Nothing is selected before the first profile exists, so callers have to expect a null state.
    EXPECT_EQ(profiles.CurrentState(), nullptr);
    profiles.CreateProfile("Ann");
    profiles.SelectProfile(-1);
    profiles.SelectProfile(kProfileSlotCount);
    EXPECT_EQ(profiles.Selected(), 0);
    // One entry, from the creation: the two refused selections must not reach the host.
    EXPECT_EQ(host.chosen.size(), 1u);
}

TEST(ProfileManager, SaveReplacesTheFileReadableByTheUserOnly) {
    Catalogue catalogue = MakeCatalogue({2}, {1});
    std::string folder = TestFolder("save") + "/deeper/Glimmora 7";
    RecordingHost host;
    // Built before the old file is written, so the text "old" is not loaded as profiles.
    ProfileManager profiles(catalogue, folder, &host);
    profiles.CreateProfile("Ann");
    // An old file with wider rights is replaced by one with user-only rights.
    std::filesystem::create_directories(folder);
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // rights are changed.
    std::ofstream(profiles.FilePath()) << "old";
    ::chmod(profiles.FilePath().c_str(), 0666);
    ASSERT_TRUE(profiles.SaveProfiles());
    EXPECT_EQ(ReadFile(profiles.FilePath()), profiles.ProfilesText());
    struct stat info {};
    ASSERT_EQ(::stat(profiles.FilePath().c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the rights. 0600 instead of the 0666
    // set above shows that the old file's rights were not taken over.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(profiles.FilePath() + ".tmp"));

    // As a screen saver the manager still changes profiles in memory, but saving returns false and
    // the file keeps its earlier content, without "Bea".
    host.screenSaver = true;
    profiles.CreateProfile("Bea");
    EXPECT_FALSE(profiles.SaveProfiles());
    EXPECT_EQ(ReadFile(profiles.FilePath()).find("Bea"), std::string::npos);
}

// Calls ReadStartTag in the order in which a parser would. The tags carry no indexes, so the
// reader has to count: a profile tag moves to the next slot, a mode tag to the next mode, and set
// and puzzle tags to the next entry inside those.
TEST(ProfileManager, ReaderToleratesLongerAndShorterSetLists) {
    Catalogue catalogue = MakeCatalogue({2, 3}, {1});
    ProfileManager profiles(catalogue, TestFolder(), nullptr);
    MapAttributes none;
    profiles.ReadStartTag("profiles", MapAttributes(AttrValues{{"selected", "1"}}));
    profiles.ReadStartTag("profile", MapAttributes(AttrValues{{"name", "Ann"}}));
    profiles.ReadStartTag("profile", MapAttributes(AttrValues{{"name", "Bo"}}));
    // toggle-mode is 5 on purpose: a number other than 0 counts as true.
    profiles.ReadStartTag("state", MapAttributes(AttrValues{{"started", "1"},
                                                            {"num-hints", "2"},
                                                            {"show-numbers", "0"},
                                                            {"toggle-mode", "5"},
                                                            {"minutes", "7"}}));
    // The name is read but not taken over; the state must still say "glimmora7" below.
    profiles.ReadStartTag("game", MapAttributes(AttrValues{{"name", "other"}}));
    // Reads back as 12 below, so the value in the file is not taken as it stands.
    profiles.ReadStartTag("game-state", MapAttributes(AttrValues{{"current-country", "13"}}));
    profiles.ReadStartTag("mode", none);
    // Story: only one set in the file (the catalogue has two), with a puzzle more than the catalogue.
    profiles.ReadStartTag("set", MapAttributes(AttrValues{{"unlock", "2"}, {"introduced", "1"}}));
    // The best times are 10, 11 and 12. The catalogue has two puzzles in this set, so the third
    // has to be appended, and its 12 is checked below.
    for (int k = 0; k < 3; ++k) {
        profiles.ReadStartTag(
            "puzzle", MapAttributes(AttrValues{{"completed", "1"}, {"best-time", std::to_string(10 + k)}}));
    }
    profiles.ReadStartTag("mode", none);
    // Bonus: three sets in the file (the catalogue has one).
    profiles.ReadStartTag("set", MapAttributes(AttrValues{{"unlock", "1"}}));
    // The second bonus set is one more than the catalogue has. Its unlock and introduced values
    // are there to be ignored, while its puzzles are kept.
    profiles.ReadStartTag("set", MapAttributes(AttrValues{{"unlock", "4"}, {"introduced", "1"}}));
    profiles.ReadStartTag("puzzle", MapAttributes(AttrValues{{"completed", "1"}, {"best-time", "30"}}));
    profiles.ReadStartTag("puzzle", MapAttributes(AttrValues{{"without-hints", "1"}}));
    profiles.ReadStartTag("set", none);
    profiles.ReadStartTag("puzzle", MapAttributes(AttrValues{{"best-time", "40"}}));

    EXPECT_EQ(profiles.Slot(0).name, "Ann");
    EXPECT_EQ(profiles.Slot(1).name, "Bo");
    EXPECT_EQ(profiles.Selected(), 1);
    const PlayerState& s = *profiles.Slot(1).state;
    EXPECT_TRUE(s.started);
    EXPECT_EQ(s.numHints, 2);
    EXPECT_FALSE(s.showNumbers);
    EXPECT_TRUE(s.toggleMode);
    EXPECT_EQ(s.minutes, 7);
    EXPECT_EQ(s.currentCountry, 12);
    EXPECT_EQ(s.gameName, "glimmora7");
    ASSERT_EQ(s.progress[kStoryMode].size(), 2u);
    EXPECT_EQ(s.progress[kStoryMode][0].unlock, 2);
    ASSERT_EQ(s.progress[kStoryMode][0].puzzles.size(), 3u);
    EXPECT_EQ(s.progress[kStoryMode][0].puzzles[2].bestTime, 12);
    // SetProgress lists puzzles, unlock and introduced, so this is a locked set that was not
    // introduced, with three untouched puzzles.
    EXPECT_EQ(s.progress[kStoryMode][1], SetProgress{std::vector<PuzzleProgress>(3)})
        << "catalogue's sizes kept";
    ASSERT_EQ(s.progress[kBonusMode].size(), 3u);
    EXPECT_EQ(s.progress[kBonusMode][0].unlock, 1);
    // Sets beyond the catalogue are appended empty and locked whatever the file says; their puzzles
    // count from 0 within each set.
    EXPECT_EQ(s.progress[kBonusMode][1].unlock, 0);
    EXPECT_FALSE(s.progress[kBonusMode][1].introduced);
    ASSERT_EQ(s.progress[kBonusMode][1].puzzles.size(), 2u);
    EXPECT_EQ(s.progress[kBonusMode][1].puzzles[0], (PuzzleProgress{true, 30, false, false}));
    EXPECT_TRUE(s.progress[kBonusMode][1].puzzles[1].withoutHints);
    ASSERT_EQ(s.progress[kBonusMode][2].puzzles.size(), 1u);
    EXPECT_EQ(s.progress[kBonusMode][2].puzzles[0].bestTime, 40);
    // The untouched slots keep a new profile's defaults.
    EXPECT_EQ(profiles.Slot(0).state->progress[kStoryMode][0].unlock, 1);
}

TEST(ProfileManager, ProfilesBeyondTheEighthAreIgnored) {
    Catalogue catalogue = MakeCatalogue({1}, {});
    ProfileManager profiles(catalogue, TestFolder(), nullptr);
    // The values follow i, so tags of profile 8 or 9 that ended up in the last slot would leave 8
    // or 9 there instead of 7. It is not enough to skip the profile tag: the state, mode, set and
    // puzzle tags after it must be dropped as well.
    for (int i = 0; i < 10; ++i) {
        profiles.ReadStartTag("profile", MapAttributes(AttrValues{{"name", "P" + std::to_string(i)}}));
        profiles.ReadStartTag("state", MapAttributes(AttrValues{{"hours", std::to_string(i)}}));
        profiles.ReadStartTag("mode", MapAttributes());
        profiles.ReadStartTag("set", MapAttributes(AttrValues{{"unlock", "1"}}));
        profiles.ReadStartTag("puzzle", MapAttributes(AttrValues{{"best-time", std::to_string(i)}}));
    }
    EXPECT_EQ(profiles.Slot(7).name, "P7");
    EXPECT_EQ(profiles.Slot(7).state->hours, 7);
    EXPECT_EQ(profiles.Slot(7).state->progress[kStoryMode][0].puzzles[0].bestTime, 7);
}

TEST(ProfileManager, SavedProfilesReadBackFieldByField) {
    Catalogue catalogue = MakeCatalogue({2, 3}, {2});
    std::string folder = TestFolder();
    // Holds the five characters with a predefined XML entity. The name is longer than can be typed
    // and has characters that AcceptsNameCharacter refuses, but CreateProfile takes it as it is.
    const std::string tricky = "Ann & <Bo> \"Q\" 'x'";
    {
        ProfileManager profiles(catalogue, folder, nullptr);
        profiles.CreateProfile("Cy");
        // Naming slot 5 directly leaves 1 to 4 free, so the next profile goes to slot 1 and the
        // file has to keep the gap.
        profiles.RenameProfile(5, "Ed");
        profiles.CreateProfile(tricky); // slot 1, selected
        PlayerState& s = *profiles.CurrentState();
        s.started = true;
        s.hours = 2;
        s.minutes = 59;
        s.centiseconds = 5999;
        s.currentCountry = 3;
        s.madeMistake = s.seenHint = s.disableTips = s.toggleMode = s.seenTutorial = true;
        s.showNumbers = false;
        s.numHints = 3;
        s.progress[kStoryMode][0] = {{{true, 75, true, false}, {false, 0, false, true}}, 2, true};
        s.progress[kStoryMode][1].unlock = 3;
        s.progress[kStoryMode][1].puzzles[2] = {true, 1234, true, true};
        s.progress[kBonusMode][0] = {{{true, 5, false, false}, {true, 6, true, true}}, 1, false};
        // Not saved:
        s.platformTag = "ipad";
        s.currentMode = 1;
        s.currentPuzzle = 2;
        s.musicIndex = 1;
        s.variables["score"] = zintra::Value::Int(12);
        // Slot 0 is not the selected one, which shows that a save covers more than the current
        // profile.
        profiles.Slot(0).state->numHints = 1;
        ASSERT_TRUE(profiles.SaveProfiles());
    }
    Catalogue fresh = MakeCatalogue({2, 3}, {2});
    // A manager on an empty folder supplies the defaults to compare with, so the test does not
    // repeat them as numbers.
    ProfileManager reference(fresh, TestFolder("reference"), nullptr);
    const PlayerState& defaults = *reference.Slot(0).state;

    RecordingHost host;
    // The constructor loads the file and restores the selection, including the calls to the host
    // that a player's own choice would cause.
    ProfileManager profiles(catalogue, folder, &host);
    EXPECT_EQ(profiles.Selected(), 1);
    EXPECT_EQ(host.chosen, std::vector<std::string>{tricky});
    EXPECT_EQ(host.playerName, tricky);
    const std::string names[kProfileSlotCount] = {"Cy", tricky, "", "", "", "Ed", "", ""};
    for (int i = 0; i < kProfileSlotCount; ++i) {
        EXPECT_EQ(profiles.Slot(i).name, names[i]) << i;
    }
    const PlayerState& s = *profiles.CurrentState();
    EXPECT_EQ(PlayerState::Current(), &s);
    EXPECT_TRUE(s.started);
    EXPECT_EQ(s.hours, 2);
    EXPECT_EQ(s.minutes, 59);
    EXPECT_EQ(s.centiseconds, 5999);
    EXPECT_EQ(s.currentCountry, 3);
    EXPECT_TRUE(s.madeMistake && s.seenHint && s.disableTips && s.toggleMode && s.seenTutorial);
    EXPECT_FALSE(s.showNumbers);
    EXPECT_EQ(s.numHints, 3);
    EXPECT_EQ(s.progress[kStoryMode][0],
              (SetProgress{{{true, 75, true, false}, {false, 0, false, true}}, 2, true}));
    EXPECT_EQ(s.progress[kStoryMode][1].unlock, 3);
    EXPECT_EQ(s.progress[kStoryMode][1].puzzles[2], (PuzzleProgress{true, 1234, true, true}));
    EXPECT_EQ(s.progress[kBonusMode][0],
              (SetProgress{{{true, 5, false, false}, {true, 6, true, true}}, 1, false}));
    EXPECT_EQ(s.gameName, "glimmora7");
    // These fields were changed before the save, so finding the defaults shows that they are not
    // in the file.
    EXPECT_EQ(s.platformTag, defaults.platformTag);
    EXPECT_EQ(s.currentMode, defaults.currentMode);
    EXPECT_EQ(s.currentPuzzle, defaults.currentPuzzle);
    EXPECT_EQ(s.musicIndex, defaults.musicIndex);
    // The score is gone, and player_name is there because selecting the profile sets it again, not
    // because it was saved.
    EXPECT_EQ(s.variables, (PlayerVariables{{"player_name", zintra::Value::String(tricky)}}));
    EXPECT_EQ(profiles.Slot(0).state->numHints, 1);
    EXPECT_EQ(profiles.Slot(0).state->progress, defaults.progress);
    EXPECT_EQ(profiles.Slot(7).state->progress, defaults.progress);
    // Written again, the file is the same to the byte.
    EXPECT_EQ(profiles.ProfilesText(), ReadFile(profiles.FilePath()));
}

TEST(ProfileManager, MissingFileLeavesEverySlotFree) {
    Catalogue catalogue = MakeCatalogue({1}, {});
    RecordingHost host;
    zintra::ErrorList reporter;
    ProfileManager profiles(catalogue, TestFolder(), &host, &reporter);
    EXPECT_EQ(profiles.Selected(), -1);
    EXPECT_EQ(profiles.CurrentState(), nullptr);
    EXPECT_TRUE(host.chosen.empty());
    // A missing file is the normal first start and must not be reported as an error.
    EXPECT_TRUE(reporter.messages.empty());
    for (int i = 0; i < kProfileSlotCount; ++i) {
        EXPECT_EQ(profiles.Slot(i).name, "");
    }
}

TEST(ProfileManager, HandEditedFilesLoadSafely) {
    struct Case {
        const char* what;
        const char* text;
        // What Selected() returns after loading. An index that is too large is kept as read, so it
        // can be 9 with eight slots, and CurrentState() then has to return null.
        int selected;
        const char* name0;
        bool reported;
    };
    // In the damaged file the closing state tag has no opening one. The name was read before that
    // point, so "Al" stays in the slot although an error is reported.
    const Case cases[] = {
        {"selection beyond the slots", "<profiles selected=\"9\"><profile name=\"Al\"></profile></profiles>",
         9, "Al", false},
        {"entities and a quote in the name",
         "<profiles selected=\"0\"><profile name=\"a&amp;b &quot;c&quot;\"/></profiles>", 0, "a&b \"c\"",
         false},
        {"damaged file", "<profiles selected=\"0\"><profile name=\"Al\"></state></profiles>", 0, "Al", true},
    };
    for (const Case& c : cases) {
        Catalogue catalogue = MakeCatalogue({1}, {});
        std::string folder = TestFolder();
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/profiles.xml") << c.text;
        ::chmod((folder + "/profiles.xml").c_str(), 0644);
        zintra::ErrorList reporter;
        ProfileManager profiles(catalogue, folder, nullptr, &reporter);
        EXPECT_EQ(profiles.Selected(), c.selected) << c.what;
        EXPECT_EQ(profiles.Slot(0).name, c.name0) << c.what;
        EXPECT_EQ(!reporter.messages.empty(), c.reported) << c.what;
        if (c.selected >= kProfileSlotCount) {
            EXPECT_EQ(profiles.CurrentState(), nullptr) << c.what;
        }
        struct stat info {};
        ASSERT_EQ(::stat((folder + "/profiles.xml").c_str(), &info), 0);
        // The file was 0644 before loading and nothing has been saved since, so the constructor
        // itself must have changed the rights, for the damaged file as well.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << "tightened when read: " << c.what;
    }
}

// A save killed at any moment leaves the old file or the new one, never a mix or a stub. The
// child saves two alternating states in a loop and reports each finished save through a pipe;
// the parent kills it right after a report, while the next save is under way.
TEST(ProfileManager, KilledSaveLeavesTheOldOrTheNewFile) {
    // 600 puzzles per profile and eight profiles make 4800 puzzle tags of more than 70 characters,
    // well over the 200000 asked for below.
    Catalogue catalogue = MakeCatalogue(std::vector<int>(12, 30), std::vector<int>(8, 30));
    std::string folder = TestFolder("kill");
    // Both states are built before any file exists (no load) and the children inherit them.
    auto makeProfiles = [&](int variant) {
        auto profiles = std::make_unique<ProfileManager>(catalogue, folder, nullptr);
        for (int i = 0; i < kProfileSlotCount; ++i) {
            profiles->CreateProfile((variant == 0 ? "Alpha " : "Beta ") + std::to_string(i));
            for (SetProgress& set : profiles->CurrentState()->progress[kStoryMode]) {
                for (PuzzleProgress& p : set.puzzles) {
                    p.bestTime = variant == 0 ? 111 : 2222;
                }
            }
        }
        return profiles;
    };
    std::unique_ptr<ProfileManager> variants[2] = {makeProfiles(0), makeProfiles(1)};
    // Taken before the first fork. The children do not change their states, so a finished save can
    // leave only one of these two texts.
    const std::string texts[2] = {variants[0]->ProfilesText(), variants[1]->ProfilesText()};
    ASSERT_GT(texts[0].size(), 200000u) << "big enough to take many writes";

    const int kKills = 30;
    int kills = 0;
    for (int round = 0; kills < kKills; ++round) {
        ASSERT_LT(round, 100);
        int reports[2];
        ASSERT_EQ(::pipe(reports), 0);
        // The child gets a copy of the parent's memory and so has both variants ready. Rounds
        // share the folder, so each child starts from whatever the killed one left there.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(reports[0]);
            for (int n = 0;; ++n) {
                variants[n % 2]->SaveProfiles();
                char done = 1;
                // Should the write fail, _exit ends the child at once, without going on into the
                // parent's loop or running its test teardown.
                if (::write(reports[1], &done, 1) != 1) {
                    ::_exit(0);
                }
            }
        }
        ::close(reports[1]);
        // Wait for a varying number of finished saves, then kill during the next one.
        int wanted = 1 + round % 3;
        char byte;
        int seen = 0;
        // The parent has closed its own write end, so read returns 0 if the child dies early. The
        // loop then ends instead of waiting forever, and the check of seen fails.
        while (seen < wanted && ::read(reports[0], &byte, 1) == 1) {
            ++seen;
        }
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure it is gone before the file is read; otherwise the
        // content could still change.
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(reports[0]);
        ASSERT_EQ(seen, wanted);
        ++kills;

        // Which text is found depends on how far the save got, so both are accepted. A missing
        // file reads as an empty string and fails, since at least one save was finished before the
        // kill.
        std::string onDisk = ReadFile(folder + "/profiles.xml");
        EXPECT_TRUE(onDisk == texts[0] || onDisk == texts[1])
            << "kill " << kills << ": " << onDisk.size() << " bytes, neither the old nor the new file";
    }
}

} // namespace
} // namespace glimmora
