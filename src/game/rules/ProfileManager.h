#pragma once

#include "data/Parser.h"
#include "game/rules/PlayerState.h"
#include "game/rules/TableAttributes.h"

#include <array>
#include <memory>
#include <string>

namespace glimmora {

class Catalogue;

// What the profiles need of the application: its current player name, its name hook and
// whether it runs as a screen saver (which never saves).
class ProfileHost {
public:
    virtual ~ProfileHost() = default;
    virtual void SetPlayerName(const std::string& name) = 0;
    // Told the name of a newly selected profile.
    virtual void OnPlayerNameChosen(const std::string& name) = 0;
    virtual bool IsScreenSaver() const = 0;
};

// One of the eight profile slots; an empty name marks a free slot.
struct ProfileSlot {
    std::string name;
    std::unique_ptr<PlayerState> state;
};

inline constexpr int kProfileSlotCount = 8;

// The eight player profiles, kept in "profiles.xml" in the application-data folder. Created at
// start-up after the catalogue (a new profile is sized from it); the player selection and title
// screens select, rename and create profiles, and every screen that changes progress saves.
class ProfileManager : public zintra::Parser {
public:
    // Creates the eight slots, reads "profiles.xml" from `folder` (the application-data folder;
    // a missing file leaves every slot free) and selects the profile the file names. `host` is
    // borrowed and may be null; `reporter` receives a damaged file's message.
    ProfileManager(const Catalogue& catalogue, std::string folder, ProfileHost* host,
                   zintra::ErrorReporter* reporter = nullptr);

    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    // Ignored for a negative index; otherwise the slot's state becomes current and its name the
    // player's name.
    void SelectProfile(int index);
    int Selected() const { return selected_; }
    // The selected slot's state, or null when none is selected.
    PlayerState* CurrentState();

    // A different name starts the profile afresh; "" frees the slot. The same name keeps it.
    void RenameProfile(int index, const std::string& name);
    // Takes the first free slot (or the last one when all are used), names it and selects it.
    void CreateProfile(const std::string& name);

    const ProfileSlot& Slot(int index) const { return slots_[index]; }
    ProfileSlot& Slot(int index) { return slots_[index]; }

    // Writes the file unless running as a screen saver. A new file replaces the old one only when
    // it is complete, so an interrupted save leaves the previous profiles intact; the file is
    // readable by the user only. Returns false when nothing was written (callers ignore it).
    bool SaveProfiles();
    // The file's full text.
    std::string ProfilesText() const;
    std::string FilePath() const;

    // The reader's handler for one start tag of the profiles file.
    void ReadStartTag(const std::string& tag, const TableAttributes& attrs);

protected:
    void OnStartTag(const std::string& name) override;

private:
    std::string StateText(const PlayerState& state) const;

    const Catalogue& catalogue_;
    std::string folder_;
    ProfileHost* host_;
    std::array<ProfileSlot, kProfileSlotCount> slots_;
    int selected_ = -1;

    // Reader state: the slot, mode, set and puzzle being filled.
    int readProfile_ = -1;
    int readMode_ = -1;
    int readSet_ = -1;
    int readPuzzle_ = -1;
};

// `text` written so that the XML reader's entity decoding gives it back.
std::string EscapeXmlAttribute(const std::string& text);

} // namespace glimmora
