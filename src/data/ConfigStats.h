#pragma once

#include "data/Parser.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace zintra {

// The application fields that config.xml sets.
struct ConfigTarget {
    int dataVersion = 0; // stored with the settings
    std::string windowTitle;
    std::string applicationDataFolder; // wiped when the data version changes
};

// A cursor image's hot spot in pixels of the image.
struct CursorHotSpot {
    int x = 0;
    int y = 0;
};

// Reads "config.xml" once at start-up: the data version (a new version wipes the
// application-data folder, so stale caches and profiles of older data go), the window title and
// the hot spots of custom cursors (kept in a process-wide table for the render device).
//
// Made, loaded and discarded by Load during start-up; the hot-spot table stays.
class ConfigStats : public Parser {
public:
    explicit ConfigStats(ConfigTarget& target, ErrorReporter* reporter = nullptr)
        : Parser(reporter), target_(target) {}

    // Reads "config.xml" into the target and the hot-spot table; false when it could not be read.
    static bool Load(ConfigTarget& target, ErrorReporter* reporter = nullptr);

    static std::optional<CursorHotSpot> HotSpot(const std::string& imageName);
    static void SetHotSpot(const std::string& imageName, CursorHotSpot hotSpot);
    static void ClearHotSpots();
    // Where the device puts the hot spot of a cursor image of that size: the table's entry, or the
    // middle (integer halves) for an image without one.
    static CursorHotSpot HotSpotOrCenter(const std::string& imageName, int width, int height);

    // The element handler: the element's name, its attribute texts, and the typed reader that
    // evaluates "version", "x" and "y".
    using IntReader = std::function<int(const std::string& attribute)>;
    void StartElement(const std::string& name, const std::map<std::string, std::string>& attributes,
                      const IntReader& attrInt);

protected:
    void OnStartTag(const std::string& name) override {
        StartElement(name, current.attributes,
                     [this](const std::string& attribute) { return AttrInt(attribute); });
    }

private:
    ConfigTarget& target_;
};

// Deletes a folder and everything in it: files first, then subfolders depth first, then the folder
// itself. Symbolic links are removed as links and never followed, so nothing outside the folder is
// touched; a root that is itself a link, or not a folder, is left alone. Best effort: what cannot
// be deleted stays and the rest goes on. Returns how many entries were removed.
int DeleteFolderTree(const std::string& folder);

} // namespace zintra
