/*
 * Loads the player profiles from an XML file, keeps them in fixed slots and writes them back as
 * one text. On loading, the base parser hands each start tag to OnStartTag, and ReadStartTag fills
 * the slot, mode, set and puzzle that its counters point to. The elements carry no index, so
 * StateText and ProfilesText must write everything in the order in which the reader counts it.
 * SelectProfile ties a slot to the rest of the game by making its state current and passing its
 * name to the host.
 */
#include "game/rules/ProfileManager.h"

#include "data/XmlText.h"

#include "platform/System.h"

#include "game/rules/Catalogue.h"
#include "game/rules/ParserAttributes.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimmora {

namespace {

constexpr const char* kFileName = "profiles.xml";
constexpr mode_t kUserOnly = S_IRUSR | S_IWUSR;

// Text beyond 159 characters is cut, so only numbers go through here; names of open length are
// joined on by the callers. A pattern may use up to four %d, and unused arguments are ignored.
std::string Format(const char* pattern, int a, int b = 0, int c = 0, int d = 0) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

} // namespace

// Only slashes at the end are dropped: "a/b//" becomes "a/b", and a text of slashes alone becomes
// empty.
std::string EscapeXmlAttribute(const std::string& text) {
    std::string out = zintra::EscapeXml(text, {.quote = true, .apostrophe = true, .lineFeed = true});
    // The reader takes a last attribute value ending in "/" for a self-closing tag, which would
    // make the whole file unreadable; no entity stands for "/", so such slashes are left out.
    while (!out.empty() && out.back() == '/') {
        out.pop_back();
    }
    return out;
}

ProfileManager::ProfileManager(const Catalogue& catalogue, std::string folder, ProfileHost* host,
                               zintra::ErrorReporter* reporter)
    : zintra::Parser(reporter), catalogue_(catalogue), folder_(std::move(folder)), host_(host) {
    // Every slot needs its state before LoadXml runs, because ReadStartTag writes through these
    // pointers. Whatever the file leaves out keeps the values of a fresh profile.
    for (ProfileSlot& slot : slots_) {
        slot.state = std::make_unique<PlayerState>(catalogue_);
    }
    const std::string path = FilePath();
    // Files written before user-only rights were used are tightened on the way in.
    ::chmod(path.c_str(), kUserOnly);
    LoadXml(path);
    // The reader only stores the number; this call makes the state current and informs the host.
    // With no file selected_ is still -1 and the call does nothing.
    SelectProfile(selected_);
}

void ProfileManager::OnStartTag(const std::string& name) {
    ReadStartTag(name, ParserAttributes(*this));
}

std::string ProfileManager::FilePath() const {
    // Without a folder the name is relative to the working directory.
    if (folder_.empty()) {
        return kFileName;
    }
    return folder_ + (folder_.back() == '/' ? "" : "/") + kFileName;
}

void ProfileManager::SelectProfile(int index) {
    if (index < 0 || index >= kProfileSlotCount) {
        return; // also beyond the slots: a hand-edited selection must not index past them
    }
    selected_ = index;
    ProfileSlot& slot = slots_[index];
    slot.state->MakeCurrent();
    // The script variables are not saved, so the name has to be entered again at each selection.
    slot.state->variables["player_name"] = zintra::Value::String(slot.name);
    if (host_ != nullptr) {
        host_->SetPlayerName(slot.name);
        host_->OnPlayerNameChosen(slot.name);
    }
}

PlayerState* ProfileManager::CurrentState() {
    // Covers the initial -1 as well as a number outside the slots that came from the file.
    if (selected_ < 0 || selected_ >= kProfileSlotCount) {
        return nullptr;
    }
    return slots_[selected_].state.get();
}

void ProfileManager::RenameProfile(int index, const std::string& name) {
    if (index < 0 || index >= kProfileSlotCount) {
        return;
    }
    ProfileSlot& slot = slots_[index];
    if (slot.name == name) {
        return;
    }
    // The fresh state is assigned into the existing object instead of replacing the pointer. Its
    // address stays the same, so a state that was current remains so.
    slot.name = name;
    *slot.state = PlayerState(catalogue_); // a new name starts afresh
    if (index == selected_ && host_ != nullptr) {
        host_->SetPlayerName(name);
    }
}

void ProfileManager::CreateProfile(const std::string& name) {
    // The last slot is the fallback. With slots 0 to 2 named the loop picks 3; with all eight
    // named the profile in slot 7 gives way to the new one.
    int index = kProfileSlotCount - 1;
    for (int i = 0; i < kProfileSlotCount; ++i) {
        if (slots_[i].name.empty()) {
            index = i;
            break;
        }
    }
    // Renaming comes first because it replaces the state together with its script variables;
    // SelectProfile then enters the name in the new state.
    RenameProfile(index, name);
    SelectProfile(index);
}

std::string ProfileManager::StateText(const PlayerState& s) const {
    // The flags pass through Format as integers and come out as 0 or 1, which both AttrInt and
    // AttrBool can read back.
    std::string text =
        Format("<state seen-tutorial=\"%d\" num-hints=\"%d\" made-mistake=\"%d\" seen-hint=\"%d\" ",
               s.seenTutorial, s.numHints, s.madeMistake, s.seenHint);
    text += Format("disable-tips=\"%d\" toggle-mode=\"%d\" show-numbers=\"%d\" ", s.disableTips, s.toggleMode,
                   s.showNumbers);
    text += Format("started=\"%d\" hours=\"%d\" minutes=\"%d\" centiseconds=\"%d\">\n", s.started, s.hours,
                   s.minutes, s.centiseconds);
    text += "<game name=\"" + EscapeXmlAttribute(s.gameName) + "\">\n";
    text += Format("<game-state current-country=\"%d\"/>\n", s.currentCountry);
    // Locked sets and unplayed puzzles are written too. Leaving one out would shift all later ones
    // by a place when the file is read.
    for (const std::vector<SetProgress>& sets : s.progress) {
        text += "<mode>\n";
        for (const SetProgress& set : sets) {
            text += Format("<set unlock=\"%d\" introduced=\"%d\">\n", set.unlock, set.introduced);
            for (const PuzzleProgress& p : set.puzzles) {
                text += Format("<puzzle completed=\"%d\" best-time=\"%d\" without-hints=\"%d\" "
                               "without-mistakes=\"%d\"/>\n",
                               p.completed, p.bestTime, p.withoutHints, p.withoutMistakes);
            }
            text += "</set>\n";
        }
        text += "</mode>\n";
    }
    text += "</game>\n</state>\n";
    return text;
}

std::string ProfileManager::ProfilesText() const {
    std::string text = Format("<profiles selected=\"%d\">", selected_);
    // Free slots are written with an empty name, so that the profiles after them keep their slot
    // numbers.
    for (const ProfileSlot& slot : slots_) {
        text += "<profile name=\"" + EscapeXmlAttribute(slot.name) + "\">";
        text += StateText(*slot.state);
        text += "</profile>";
    }
    text += "</profiles>";
    return text;
}

bool ProfileManager::SaveProfiles() {
    // Without a host the profiles are saved as in a normal run.
    if (host_ != nullptr && host_->IsScreenSaver()) {
        return false;
    }
    // A crash, a kill or a full disk in the middle of a save leaves the previous file as it was.
    return zintra::platform::WriteFileAtomically(FilePath(), ProfilesText(), kUserOnly);
}

// Only start tags arrive, so nesting is followed by counters: each profile, mode, set or puzzle
// tag raises its own counter, and an enclosing tag sets the next one back to -1, which makes the
// first child number 0. Tags must come in the order StateText writes them.
void ProfileManager::ReadStartTag(const std::string& tag, const TableAttributes& attrs) {
    if (tag == "profiles") {
        selected_ = attrs.AttrInt("selected");
        return;
    }
    if (tag == "profile") {
        // Counting goes on past the last slot, so that the range check further down also rejects
        // the contents of surplus profiles.
        ++readProfile_;
        if (readProfile_ < kProfileSlotCount) {
            slots_[readProfile_].name = attrs.Attr("name");
        }
        return;
    }
    // Profiles beyond the eighth are outside the format and are skipped whole.
    if (readProfile_ < 0 || readProfile_ >= kProfileSlotCount) {
        return;
    }
    PlayerState& state = *slots_[readProfile_].state;
    if (tag == "state") {
        state.started = attrs.AttrBool("started");
        state.numHints = attrs.AttrInt("num-hints");
        state.seenTutorial = attrs.AttrInt("seen-tutorial") != 0;
        state.madeMistake = attrs.AttrInt("made-mistake") != 0;
        state.seenHint = attrs.AttrInt("seen-hint") != 0;
        state.disableTips = attrs.AttrInt("disable-tips") != 0;
        state.toggleMode = attrs.AttrInt("toggle-mode") != 0;
        state.showNumbers = attrs.AttrInt("show-numbers") != 0;
        state.hours = attrs.AttrInt("hours");
        state.minutes = attrs.AttrInt("minutes");
        state.centiseconds = attrs.AttrInt("centiseconds");
        readMode_ = -1;
    } else if (tag == "game") {
        readMode_ = -1; // the game name in the file is not taken; the state keeps its own
    } else if (tag == "game-state") {
        int country = attrs.AttrInt("current-country");
        // Values from 13 up are read as 12: 12 stays 12, and 20 becomes 12.
        state.currentCountry = country >= 13 ? 12 : country;
    } else if (tag == "mode") {
        ++readMode_;
        readSet_ = -1;
    } else if (tag == "set") {
        if (readMode_ < 0 || readMode_ >= kModeCount) {
            return; // only two modes exist
        }
        ++readSet_;
        std::vector<SetProgress>& sets = state.progress[readMode_];
        // The lists already have the catalogue's sizes, so known sets are filled in place. The
        // counter rises by one per tag, so a single added set is enough to make its index valid.
        if (readSet_ < static_cast<int>(sets.size())) {
            sets[readSet_].unlock = attrs.AttrInt("unlock");
            sets[readSet_].introduced = attrs.AttrInt("introduced") != 0;
        } else {
            sets.emplace_back(); // more sets than the catalogue: kept, empty and locked
        }
        readPuzzle_ = -1;
    } else if (tag == "puzzle") {
        // readSet_ is -1 between a mode tag and its first set, so a puzzle placed there is
        // ignored, as are the puzzles of surplus modes.
        if (readMode_ < 0 || readMode_ >= kModeCount || readSet_ < 0 ||
            readSet_ >= static_cast<int>(state.progress[readMode_].size())) {
            return;
        }
        ++readPuzzle_;
        std::vector<PuzzleProgress>& puzzles = state.progress[readMode_][readSet_].puzzles;
        // A file may hold more puzzles than the catalogue: with 5 listed, the sixth tag has index
        // 5 and grows the list to 6. With fewer, the remaining records stay unplayed.
        if (static_cast<int>(puzzles.size()) < readPuzzle_ + 1) {
            puzzles.resize(readPuzzle_ + 1);
        }
        PuzzleProgress& p = puzzles[readPuzzle_];
        p.completed = attrs.AttrInt("completed") != 0;
        p.bestTime = attrs.AttrInt("best-time");
        p.withoutHints = attrs.AttrInt("without-hints") != 0;
        p.withoutMistakes = attrs.AttrInt("without-mistakes") != 0;
    }
}

} // namespace glimmora
