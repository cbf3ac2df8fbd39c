/*
 * Applies the elements of config.xml to the application's start-up fields and keeps the cursor hot
 * spots in one table shared by the whole process. Load builds a short-lived parser whose start
 * tags reach StartElement, which writes the title and data version into the caller's target and
 * the hot spots into the table. When the version differs from the one already in the target,
 * DeleteFolderTree removes the application-data folder before the new number is stored.
 */
#include "data/ConfigStats.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace zintra {

namespace {

// Written once during start-up, read by the render device's cursor; no lock.
std::map<std::string, CursorHotSpot>& HotSpotTable() {
    static std::map<std::string, CursorHotSpot> table;
    return table;
}

std::string AttributeOf(const std::map<std::string, std::string>& attributes, const char* name) {
    auto found = attributes.find(name);
    return found == attributes.end() ? std::string() : found->second;
}

namespace fs = std::filesystem;

// Removes the contents of a real folder (not a link), files before subfolders.
int DeleteContents(const fs::path& folder) {
    int removed = 0;
    std::error_code error;
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    // The listing is finished before anything is deleted, so the iterator does not walk a folder
    // that is changing. An error ends the listing, and what was collected up to then is still
    // deleted.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        fs::file_status status = it->symlink_status(statusError);
        if (statusError) {
            continue;
        }
        if (fs::is_directory(status)) {
            folders.push_back(it->path());
        } else {
            files.push_back(it->path()); // files, links (to anything) and the rest
        }
    }
    for (const fs::path& file : files) {
        std::error_code removeError;
        if (fs::remove(file, removeError)) {
            ++removed;
        }
    }
    for (const fs::path& sub : folders) {
        removed += DeleteContents(sub);
        std::error_code removeError;
        // fs::remove takes only an empty folder, so a subfolder that still holds something
        // undeletable stays and is not counted.
        if (fs::remove(sub, removeError)) {
            ++removed;
        }
    }
    return removed;
}

} // namespace

std::optional<CursorHotSpot> ConfigStats::HotSpot(const std::string& imageName) {
    auto found = HotSpotTable().find(imageName);
    if (found == HotSpotTable().end()) {
        return std::nullopt;
    }
    return found->second;
}

void ConfigStats::SetHotSpot(const std::string& imageName, CursorHotSpot hotSpot) {
    HotSpotTable()[imageName] = hotSpot;
}

void ConfigStats::ClearHotSpots() {
    HotSpotTable().clear();
}

CursorHotSpot ConfigStats::HotSpotOrCenter(const std::string& imageName, int width, int height) {
    std::optional<CursorHotSpot> entry = HotSpot(imageName);
    // An image of 33 x 32 without an entry gets (16, 16).
    return entry ? *entry : CursorHotSpot{width / 2, height / 2};
}

bool ConfigStats::Load(ConfigTarget& target, ErrorReporter* reporter) {
    ConfigStats config(target, reporter);
    return config.LoadPropertyXml("config.xml");
}

void ConfigStats::StartElement(const std::string& name, const std::map<std::string, std::string>& attributes,
                               const IntReader& attrInt) {
    if (name == "config") {
        if (attributes.count("version") == 0) {
            return;
        }
        int version = attrInt("version");
        // The target must hold the stored version before Load is called. Any difference counts, a
        // lower number too; with an empty folder name only the number changes.
        if (version != target_.dataVersion) {
            if (!target_.applicationDataFolder.empty()) {
                DeleteFolderTree(target_.applicationDataFolder);
            }
            target_.dataVersion = version;
        }
    } else if (name == "title") {
        target_.windowTitle = AttributeOf(attributes, "name");
    } else if (name == "cursor") {
        SetHotSpot(AttributeOf(attributes, "name"), CursorHotSpot{attrInt("x"), attrInt("y")});
    }
}

int DeleteFolderTree(const std::string& folder) {
    if (folder.empty()) {
        return 0;
    }
    // The folder may be given with a trailing separator; the link test must see the folder itself.
    fs::path root = fs::path(folder);
    // For "cache/" the filename is empty and parent_path gives "cache".
    if (!root.has_filename()) {
        root = root.parent_path();
    }
    // "/" passes the step above unchanged, since it is its own parent_path, and is refused here.
    if (root.empty() || root == root.root_path()) {
        return 0; // never a whole file system
    }
    std::error_code error;
    fs::file_status status = fs::symlink_status(root, error);
    if (error || !fs::is_directory(status)) {
        return 0;
    }
    // A folder with two files and a subfolder holding one more file gives 5 in the end: three
    // files, the subfolder and the root.
    int removed = DeleteContents(root);
    std::error_code removeError;
    if (fs::remove(root, removeError)) {
        ++removed;
    }
    return removed;
}

} // namespace zintra
