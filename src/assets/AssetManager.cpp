/*
 * Reads an asset list from XML and keeps the images, sounds and music tracks it names, either
 * loading them at once or registering them for later loading by group. AssetManager is the parser:
 * its startup pass loads the intro and persistent sections and counts the fixed game assets, and
 * its second pass loads those and registers the ones under dynamic folders. AssetRegistry holds
 * the results; CollectGroupAssets picks registered names by a filter and LoadGroup swaps a group's
 * old set for the new one. Images, sounds and tracks each have their own recursive lock, and code
 * that holds several takes them in that order.
 */
#include "assets/AssetManager.h"

#include "audio/ApplicationAudio.h"
#include "audio/SoundManager.h"
#include "audio/TrackInterface.h"
#include "gfx/ImageSurface.h"

#include <algorithm>

// The image decoders come with the image model; until they are part of the build, no file decodes.
#include "gfx/ImageCodecs.h"

namespace zintra {

namespace {

// An empty part is found in every text, so an empty filter passed to CollectGroupAssets selects
// everything registered.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// A service may be absent: the load and release helpers test each one before use, and a load
// without its service counts as failed.
AssetRegistry::AssetRegistry(AssetServices services) : services_(std::move(services)) {}

// The returned loader owns its copy of the folder list and captures nothing of the registry.
// Folder and path are joined without a separator, so each folder has to end in one.
std::function<std::unique_ptr<ImageSurface>(const ImageRecord&)>
AssetRegistry::FileLoader(std::vector<std::string> resourceFolders) {
    return
        [folders = std::move(resourceFolders)](const ImageRecord& record) -> std::unique_ptr<ImageSurface> {
            // Folders are tried in order and the first one that yields a picture wins, so an
            // earlier folder overrides a later one for the same path.
            for (const std::string& folder : folders) {
                if (auto data = GetImageData(folder + record.path, true)) {
                    auto image = std::make_unique<ImageSurface>();
                    image->SetName(record.name);
                    image->SetPath(record.path);
                    image->SetFlags(record.flags);
                    image->SetCellGrid(record.cols, record.rows);
                    if (!record.pieces.empty()) {
                        std::vector<AtlasPieceRecord> pieces;
                        for (const AssetPiece& piece : record.pieces) {
                            AtlasPieceRecord entry;
                            entry.name = piece.name;
                            entry.cols = piece.cols;
                            entry.rows = piece.rows;
                            for (const AssetFrame& f : piece.frames) {
                                entry.frames.push_back(ImageFrame{f.sourceX, f.sourceY, f.sourceWidth,
                                                                  f.sourceHeight, f.destOffsetX,
                                                                  f.destOffsetY, f.width, f.height});
                            }
                            pieces.push_back(std::move(entry));
                        }
                        image->SetFrames(std::move(pieces));
                    }
                    // The frame table first: single-frame images compress each frame as the pixels arrive.
                    image->SetPixels(record.premultiply, data->pixels.data(), data->width, data->height);
                    // The closure keeps its own copy of the full path, because the record may be
                    // gone by the time the picture is read again. It names the folder that
                    // succeeded, so the search is not repeated.
                    image->SetPictureSource([path = folder + record.path] { return GetImageData(path, true); });
                    return image;
                }
            }
            return nullptr;
        };
}

AssetRegistry::~AssetRegistry() = default;

size_t AssetRegistry::ReleaseDecodablePixels() {
    // Under the lock: a group load on another thread only ever adds or removes whole images.
    std::lock_guard<std::recursive_mutex> lock(imageLock_);
    size_t freed = 0;
    // Walks the owning map rather than loadedImages_, where a page appears once per piece and
    // alias and would be visited several times.
    for (const auto& [name, image] : ownedImages_) {
        freed += image->ReleasePixels();
    }
    return freed;
}

// Returns every name GetImage would find, pieces and aliases included, so the list can be longer
// than LoadedImageCount, which counts pages.
std::vector<std::string> AssetRegistry::LoadedImageNames() {
    std::lock_guard<std::recursive_mutex> lock(imageLock_);
    std::vector<std::string> names;
    for (const auto& [name, image] : loadedImages_) {
        names.push_back(name);
    }
    return names;
}

// The registry keeps ownership. The pointer is valid until its page is unloaded, and for a piece
// or an alias it is the whole page.
ImageSurface* AssetRegistry::GetImage(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(imageLock_);
    auto it = loadedImages_.find(name);
    return it == loadedImages_.end() ? nullptr : it->second;
}

ImageSurface* AssetRegistry::GetOrLoadImage(const std::string& name, const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(imageLock_);
    auto it = loadedImages_.find(name);
    if (it != loadedImages_.end()) {
        return it->second;
    }
    // A bare record is enough for a file that the asset list does not describe. The image joins no
    // group, so LoadGroup will not unload it on a group's behalf unless a group's set names it.
    ImageRecord record;
    record.path = path;
    record.name = name;
    LoadImageLocked(record);
    // Looks the name up again instead of using the result of the load; a failed load left no
    // entry, so the caller gets null and the next call tries the file again.
    it = loadedImages_.find(name);
    return it == loadedImages_.end() ? nullptr : it->second;
}

// The result is -1 both for an unknown name and for a sound whose file failed to load, since
// LoadSound stores the failure as -1.
int AssetRegistry::GetSoundId(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(soundLock_);
    auto it = soundIds_.find(name);
    return it == soundIds_.end() ? -1 : it->second;
}

int AssetRegistry::GetTrackId(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(trackLock_);
    auto it = trackIds_.find(name);
    return it == trackIds_.end() ? -1 : it->second;
}

bool AssetRegistry::IsRegisteredImage(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(imageLock_);
    return imageRecords_.count(name) != 0;
}

size_t AssetRegistry::LoadedImageCount() {
    std::lock_guard<std::recursive_mutex> lock(imageLock_);
    return ownedImages_.size();
}

// The groups are guarded by the image lock, not by one of their own. An empty result means that
// the group is unknown, was stored without a tag, or had its last load aborted.
std::string AssetRegistry::GroupTag(const std::string& group) {
    std::lock_guard<std::recursive_mutex> lock(imageLock_);
    auto it = groups_.find(group);
    return it == groups_.end() ? std::string() : it->second.tag;
}

// The caller must hold imageLock_. Returns true when the page is in memory afterwards, including
// when it already was; a failure changes no table, so the load can be retried.
bool AssetRegistry::LoadImageLocked(const ImageRecord& record) {
    if (ownedImages_.count(record.name) != 0) {
        return true;
    }
    std::unique_ptr<ImageSurface> image = services_.loadImage ? services_.loadImage(record) : nullptr;
    if (!image) {
        return false;
    }
    image->SetName(record.name);
    ImageSurface* page = image.get();
    // Ownership sits under the page name alone, while loadedImages_ holds plain pointers. For a
    // page "hero____ATLAS" with pieces "hero" and "sword" that makes one owner and three lookup
    // names.
    ownedImages_[record.name] = std::move(image);
    loadedImages_[record.name] = page;
    // Each named piece of an atlas page is found under its own name.
    for (const AssetPiece& piece : record.pieces) {
        if (!piece.name.empty()) {
            loadedImages_[piece.name] = page;
        }
    }
    return true;
}

// The caller must hold imageLock_ and pass the page name; a piece or alias name is not a key of
// ownedImages_ and does nothing, as does a name that is not loaded.
void AssetRegistry::UnloadImageLocked(const std::string& name) {
    auto owned = ownedImages_.find(name);
    if (owned == ownedImages_.end()) {
        return;
    }
    ImageSurface* page = owned->second.get();
    // The page goes together with its pieces and every alias of it.
    for (auto it = loadedImages_.begin(); it != loadedImages_.end();) {
        it = it->second == page ? loadedImages_.erase(it) : std::next(it);
    }
    // The image is destroyed here, after the loop has removed the plain pointers to it, so no
    // lookup can return a dead page.
    ownedImages_.erase(owned);
    loadedImageNames_.erase(name);
}

// Maps a name from a group's set to the page that has to be loaded for it. Pieces are looked up
// before aliases, and a name that is neither comes back unchanged, so a page name stands for
// itself.
std::string AssetRegistry::ResolveImageLocked(const std::string& name) const {
    auto piece = pieceMap_.find(name);
    if (piece != pieceMap_.end()) {
        return piece->second;
    }
    auto alias = imageAliases_.find(name);
    return alias != imageAliases_.end() ? alias->second : name;
}

void AssetRegistry::LoadImageRecord(const ImageRecord& record, bool intro) {
    std::lock_guard<std::recursive_mutex> lock(imageLock_);
    LoadImageLocked(record);
    // The name is noted even if the load failed or the image was there already; UnloadIntroAssets
    // passes over names with no page.
    if (intro) {
        introImages_.push_back(record.name);
    }
}

// Stores the description without decoding anything. Filling pieceMap_ now lets a group ask for a
// piece before its page has ever been loaded.
void AssetRegistry::RegisterImageRecord(const ImageRecord& record) {
    std::lock_guard<std::recursive_mutex> lock(imageLock_);
    imageRecords_[record.name] = record;
    for (const AssetPiece& piece : record.pieces) {
        if (!piece.name.empty()) {
            pieceMap_[piece.name] = record.name;
        }
    }
}

// Returns the given id once a folder supplies the file, otherwise -1. The id is chosen by the
// caller, so a registered sound keeps the same id through repeated unloading and loading.
int AssetRegistry::LoadSoundFile(const std::string& path, int id) {
    if (services_.sounds == nullptr) {
        return -1;
    }
    for (const std::string& folder : services_.resourceFolders) {
        if (services_.sounds->LoadSound(id, folder + path)) {
            return id;
        }
    }
    return -1;
}

int AssetRegistry::LoadTrackFile(const std::string& path, int id) {
    // The path component from the seventh character names the music context ("music/CONTEXT/...").
    std::string context;
    // For "music/forest/theme" the next slash is at 12, so six characters from position 6 give
    // "forest". With no further slash, as in "music/theme", the rest of the path, "theme", is the
    // context. Paths of six characters or fewer give an empty one.
    if (path.size() > 6) {
        size_t end = path.find('/', 6);
        context = path.substr(6, end == std::string::npos ? std::string::npos : end - 6);
    }
    if (services_.audio != nullptr) {
        services_.audio->RegisterContext(context);
    }
    if (services_.music == nullptr) {
        return -1;
    }
    // Within a folder the .ogg file is tried before the .mp3, and both are tried before the next
    // folder, so an .mp3 in an earlier folder wins over an .ogg in a later one.
    for (const std::string& folder : services_.resourceFolders) {
        if (services_.music->Load(id, folder + path + ".ogg", context) ||
            services_.music->Load(id, folder + path + ".mp3", context)) {
            return id;
        }
    }
    return -1;
}

// Ids of -1 mark failed loads and own nothing in the sound service, so they are passed over here
// and callers need not test for them.
void AssetRegistry::ReleaseSoundId(int id) {
    if (id >= 0 && services_.sounds != nullptr) {
        services_.sounds->ReleaseSound(id);
    }
}

void AssetRegistry::ReleaseTrackId(int id) {
    if (id >= 0 && services_.music != nullptr) {
        services_.music->Unload(id);
    }
}

void AssetRegistry::LoadSound(const std::string& path, const std::string& name, bool intro) {
    std::lock_guard<std::recursive_mutex> lock(soundLock_);
    if (soundIds_.count(name) == 0) {
        int id = static_cast<int>(soundRecords_.size() + soundIds_.size() + 1);
        soundIds_[name] = LoadSoundFile(path, id);
    }
    // Runs for a sound that was already loaded too, so listing it as intro is enough to have
    // UnloadIntroAssets drop it.
    if (intro) {
        introSounds_.push_back(name);
    }
}

// Fixes the path and id without touching the file; LoadGroup reads both back when a group needs
// the sound.
void AssetRegistry::RegisterSound(const std::string& path, const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(soundLock_);
    int id = static_cast<int>(soundRecords_.size() + soundIds_.size() + 1);
    soundRecords_[name] = SoundRecord{path, name, id};
}

void AssetRegistry::LoadTrack(const std::string& path, const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(trackLock_);
    if (trackIds_.count(name) == 0) {
        int id = static_cast<int>(trackRecords_.size() + trackIds_.size() + 1);
        trackIds_[name] = LoadTrackFile(path, id);
    }
}

void AssetRegistry::RegisterTrack(const std::string& path, const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(trackLock_);
    int id = static_cast<int>(trackRecords_.size() + trackIds_.size() + 1);
    trackRecords_[name] = SoundRecord{path, name, id};
}

void AssetRegistry::AddImageAlias(const std::string& alias, const std::string& target) {
    std::lock_guard<std::recursive_mutex> lock(imageLock_);
    imageAliases_[alias] = target;
}

void AssetRegistry::AddSoundAlias(const std::string& alias, const std::string& target) {
    std::lock_guard<std::recursive_mutex> lock(soundLock_);
    soundAliases_[alias] = target;
}

// Has to run after the targets are loaded, because it copies their current pointers and ids. An
// image alias whose target is missing gets no entry, while a sound alias is entered as -1.
void AssetRegistry::ResolveAliases() {
    {
        std::lock_guard<std::recursive_mutex> lock(imageLock_);
        for (const auto& [alias, target] : imageAliases_) {
            auto it = loadedImages_.find(target);
            if (it != loadedImages_.end()) {
                loadedImages_[alias] = it->second;
            }
        }
    }
    std::lock_guard<std::recursive_mutex> lock(soundLock_);
    for (const auto& [alias, target] : soundAliases_) {
        auto it = soundIds_.find(target);
        soundIds_[alias] = it != soundIds_.end() ? it->second : -1;
    }
}

// Adds to the sets without clearing them, so calls with several filters accumulate. Filters match
// anywhere in a path, not just at its start, and loaded assets that were never registered are not
// considered.
void AssetRegistry::CollectGroupAssets(const std::string& filter, AssetSets& out) {
    {
        std::lock_guard<std::recursive_mutex> lock(imageLock_);
        for (const auto& [name, record] : imageRecords_) {
            if (Contains(record.path, filter)) {
                out.images.insert(name);
            }
        }
        // A piece can match by its own name although the path of its page does not. The page name
        // is what goes into the set, so several matching pieces still give one entry.
        for (const auto& [piece, page] : pieceMap_) {
            if (Contains(piece, filter)) {
                out.images.insert(page);
            }
        }
    }
    {
        std::lock_guard<std::recursive_mutex> lock(soundLock_);
        for (const auto& [name, record] : soundRecords_) {
            if (Contains(record.path, filter)) {
                out.sounds.insert(name);
            }
        }
    }
    std::lock_guard<std::recursive_mutex> lock(trackLock_);
    for (const auto& [name, record] : trackRecords_) {
        if (Contains(record.path, filter)) {
            out.tracks.insert(name);
        }
    }
}

// Replaces what a group holds: assets no group needs are unloaded first, then missing ones are
// loaded. Returns false only when aborted; a file that fails to load does not change the result.
// The locks are released between the steps, so other threads may see the group half changed.
bool AssetRegistry::LoadGroup(const std::string& tag, const AssetSets& sets, const std::atomic<bool>* abort,
                              const std::string& groupName) {
    auto aborted = [abort] { return abort != nullptr && abort->load(); };
    AssetSets elsewhere;
    Group old;
    {
        std::lock_guard<std::recursive_mutex> imageLock(imageLock_);
        auto current = groups_.find(groupName);
        // A matching tag ends the call without comparing the sets, so a caller that changes a
        // group's contents must change its tag as well. An empty tag never matches and forces the
        // full pass.
        if (!tag.empty() && current != groups_.end() && current->second.tag == tag) {
            return true;
        }
        for (const auto& [name, group] : groups_) {
            if (name != groupName) {
                elsewhere.images.insert(group.sets.images.begin(), group.sets.images.end());
                elsewhere.sounds.insert(group.sets.sounds.begin(), group.sets.sounds.end());
                elsewhere.tracks.insert(group.sets.tracks.begin(), group.sets.tracks.end());
            }
        }
        if (current != groups_.end()) {
            // A copy, since the lock is released before the old sets are used and groups_ may
            // change in between.
            old = current->second;
        }
    }
    bool stopped = false;

    // Unloading, one lock at a time: image, sound, track.
    {
        std::lock_guard<std::recursive_mutex> lock(imageLock_);
        // Sets may name a page, a piece or an alias, so all sides are reduced to page names before
        // comparing. Otherwise a page could be dropped because the new set asks for it by a piece
        // name.
        std::set<std::string> resolved;
        for (const std::string& name : sets.images) {
            resolved.insert(ResolveImageLocked(name));
        }
        std::set<std::string> needed;
        for (const std::string& name : elsewhere.images) {
            needed.insert(ResolveImageLocked(name));
        }
        // If the old set is A and B, the new one B and C, and another group holds A, nothing is
        // unloaded: B is still wanted here and A elsewhere. Without the other group, A goes.
        for (const std::string& name : old.sets.images) {
            std::string page = ResolveImageLocked(name);
            if (resolved.count(page) == 0 && needed.count(page) == 0 && ownedImages_.count(page) != 0) {
                UnloadImageLocked(page);
            }
        }
    }
    {
        std::lock_guard<std::recursive_mutex> lock(soundLock_);
        // Sounds and tracks have no pages, so plain names are compared. An entry of -1 is erased
        // as well, which lets a later load try that file again.
        for (const std::string& name : old.sets.sounds) {
            if (sets.sounds.count(name) == 0 && elsewhere.sounds.count(name) == 0) {
                auto it = soundIds_.find(name);
                if (it != soundIds_.end()) {
                    ReleaseSoundId(it->second);
                    soundIds_.erase(it);
                }
                loadedSoundNames_.erase(name);
            }
        }
    }
    {
        std::lock_guard<std::recursive_mutex> lock(trackLock_);
        for (const std::string& name : old.sets.tracks) {
            if (sets.tracks.count(name) == 0 && elsewhere.tracks.count(name) == 0) {
                auto it = trackIds_.find(name);
                if (it != trackIds_.end()) {
                    ReleaseTrackId(it->second);
                    trackIds_.erase(it);
                }
                loadedTrackNames_.erase(name);
            }
        }
    }

    // Loading, one lock at a time: image, sound, track.
    {
        // The lock is held for the whole loop, decoding included, so GetImage on another thread
        // waits until the group's images are done.
        std::lock_guard<std::recursive_mutex> lock(imageLock_);
        for (const std::string& name : sets.images) {
            // The flag is read between assets, so an image already being decoded is finished
            // first. What was loaded up to then stays.
            if (stopped || aborted()) {
                stopped = true;
                break;
            }
            std::string page = ResolveImageLocked(name);
            auto record = imageRecords_.find(page);
            // Whatever is registered and not loaded is loaded, also when the group listed it before: an
            // aborted load stored the sets without loading them all.
            if (record != imageRecords_.end() && ownedImages_.count(page) == 0) {
                if (LoadImageLocked(record->second)) {
                    loadedImageNames_.insert(page);
                }
            }
        }
    }
    if (!stopped) {
        std::lock_guard<std::recursive_mutex> lock(soundLock_);
        for (const std::string& name : sets.sounds) {
            if (aborted()) {
                stopped = true;
                break;
            }
            auto record = soundRecords_.find(name);
            // A failed sound stays in soundIds_ as -1 and counts as present, so it is not tried
            // again here while its entry remains. Images differ: a failed one leaves no entry and
            // is retried.
            if (record != soundRecords_.end() && soundIds_.count(name) == 0) {
                soundIds_[name] = LoadSoundFile(record->second.path, record->second.id);
                loadedSoundNames_.insert(name);
            }
        }
    }
    if (!stopped) {
        std::lock_guard<std::recursive_mutex> lock(trackLock_);
        for (const std::string& name : sets.tracks) {
            if (aborted()) {
                stopped = true;
                break;
            }
            auto record = trackRecords_.find(name);
            if (record != trackRecords_.end() && trackIds_.count(name) == 0) {
                trackIds_[name] = LoadTrackFile(record->second.path, record->second.id);
                loadedTrackNames_.insert(name);
            }
        }
    }
    // Catches an abort raised during the last asset, after the final check inside the loops.
    stopped = stopped || aborted();

    std::lock_guard<std::recursive_mutex> imageLock(imageLock_);
    Group& group = groups_[groupName];
    // The empty tag keeps the shortcut at the top from taking an aborted group for a complete one;
    // the next call with the same tag goes through the loading again.
    group.tag = stopped ? std::string() : tag;
    // Stored after an abort too, so the next call knows which assets this group may have brought
    // in and can unload them.
    group.sets = sets;
    return !stopped;
}

// Tracks take no part: LoadTrack has no intro flag, so a track from the intro section stays
// loaded.
void AssetRegistry::UnloadIntroAssets() {
    {
        std::lock_guard<std::recursive_mutex> lock(imageLock_);
        for (const std::string& name : introImages_) {
            UnloadImageLocked(name);
        }
        introImages_.clear();
    }
    std::lock_guard<std::recursive_mutex> lock(soundLock_);
    for (const std::string& name : introSounds_) {
        auto it = soundIds_.find(name);
        if (it != soundIds_.end()) {
            ReleaseSoundId(it->second);
            soundIds_.erase(it);
        }
    }
    introSounds_.clear();
}

// Drops what is loaded but keeps the registered records and the piece map, so groups can be loaded
// again without parsing the list.
void AssetRegistry::UnloadAll() {
    std::lock_guard<std::recursive_mutex> imageLock(imageLock_);
    std::lock_guard<std::recursive_mutex> soundLock(soundLock_);
    std::lock_guard<std::recursive_mutex> trackLock(trackLock_);
    imageAliases_.clear();
    // The plain pointers go before the images they point to.
    loadedImages_.clear();
    ownedImages_.clear();
    loadedImageNames_.clear();
    soundAliases_.clear();
    for (const auto& [name, id] : soundIds_) {
        ReleaseSoundId(id);
    }
    soundIds_.clear();
    for (const auto& [name, id] : trackIds_) {
        ReleaseTrackId(id);
    }
    trackIds_.clear();
    // Without this a later LoadGroup with an unchanged tag would return true at once although
    // nothing is in memory.
    groups_.clear();
}

// The whole parse runs inside the constructor, so the registry is filled when it returns. The
// startup pass comes first, because the second one skips the intro and persistent sections.
AssetManager::AssetManager(bool startupPass, AssetRegistry& registry,
                           const std::vector<std::string>& resourceFolders, ErrorReporter* reporter,
                           std::function<void()> progressStep)
    : Parser(reporter), startupPass_(startupPass), registry_(registry),
      progressStep_(std::move(progressStep)) {
    // The first folder whose list can be read is used alone; lists from several folders are not
    // merged.
    for (const std::string& folder : resourceFolders) {
        if (LoadXml(folder + "properties/assets.xml")) {
            break;
        }
    }
    // Hands over an image still open when parsing ended; it does nothing if the last one was
    // closed.
    FinishImage();
    if (!startupPass_) {
        registry_.ResolveAliases();
    }
}

// The added slash keeps whole folder names apart: "images/level" matches "images/level/a" but not
// "images/level2/a". Only folders read so far are known, so a dynamic tag must precede the assets
// it covers.
bool AssetManager::InDynamicFolder(const std::string& path) const {
    return std::any_of(dynamicFolders_.begin(), dynamicFolders_.end(),
                       [&](const std::string& folder) { return Contains(path, folder + "/"); });
}

AssetFrame AssetManager::ReadFrame() {
    AssetFrame frame;
    frame.width = AttrFloat("width");
    frame.height = AttrFloat("height");
    frame.destOffsetX = AttrFloat("dest-offset-x");
    frame.destOffsetY = AttrFloat("dest-offset-y");
    frame.sourceX = AttrFloat("source-x");
    frame.sourceY = AttrFloat("source-y");
    frame.sourceWidth = AttrFloat("source-width");
    frame.sourceHeight = AttrFloat("source-height");
    return frame;
}

// Finds or adds a piece of the open image. The reference points into a vector, so it is good only
// until the next piece is added.
AssetPiece& AssetManager::PieceNamed(const std::string& name) {
    // A piece named like its image: the page takes the "____ATLAS" name, the piece the plain one.
    if (name == image_.name) {
        // For image "hero" with a piece "hero" the page becomes "hero____ATLAS". It happens once,
        // as the names differ afterwards, and it keeps the two apart in the name tables; a request
        // for "hero" then leads to the page through pieceMap_.
        image_.name += "____ATLAS";
    }
    for (AssetPiece& piece : image_.pieces) {
        if (piece.name == name) {
            return piece;
        }
    }
    image_.pieces.push_back(AssetPiece{name, 1, 1, {}});
    return image_.pieces.back();
}

// An image can be passed on only when its pieces are complete, so this runs at its end tag, at the
// next tag outside it and after parsing. The flag makes the extra calls harmless.
void AssetManager::FinishImage() {
    if (!buildingImage_) {
        return;
    }
    buildingImage_ = false;
    if (startupPass_) {
        if (section_ < 2) {
            registry_.LoadImageRecord(image_, section_ == 0);
        } else if (!InDynamicFolder(image_.path)) {
            // Counts the images for which the second pass will call progressStep_, so this
            // condition and the one below must stay in agreement.
            ++assetCount_;
        }
    } else if (section_ == 2) {
        if (InDynamicFolder(image_.path)) {
            registry_.RegisterImageRecord(image_);
        } else {
            registry_.LoadImageRecord(image_, false);
            if (progressStep_) {
                progressStep_();
            }
        }
    }
}

void AssetManager::OnStartTag(const std::string& name) {
    if (name == "tpframe" || name == "piece" || name == "frame") {
        // Frame tags of an image that is being skipped are ignored here, because no image was
        // opened for them.
        if (!buildingImage_) {
            return;
        }
        if (name == "tpframe") {
            std::string full = Attr("name");
            // "walk-f3" is split at the first "-f" into piece "walk" and frame 3. A name without
            // it, such as "idle", is frame 0 of a piece with the full name.
            size_t split = full.find("-f");
            int frameNumber =
                split == std::string::npos ? 0 : std::max(0, std::atoi(full.c_str() + split + 2));
            AssetPiece& piece = PieceNamed(full.substr(0, split));
            // Frames may come in any order: "walk-f3" arriving first makes room for four, and 0 to
            // 2 hold default values until their tags are read. The column count follows the size,
            // here 4.
            if (static_cast<size_t>(frameNumber) >= piece.frames.size()) {
                piece.frames.resize(static_cast<size_t>(frameNumber) + 1);
            }
            piece.cols = static_cast<int>(piece.frames.size());
            piece.frames[static_cast<size_t>(frameNumber)] = ReadFrame();
        } else if (name == "piece") {
            AssetPiece& piece = PieceNamed(Attr("name"));
            piece.cols = HasAttr("cols") ? AttrInt("cols") : 1;
            piece.rows = HasAttr("rows") ? AttrInt("rows") : 1;
        } else if (!image_.pieces.empty()) {
            // A frame tag carries no piece name, so it goes to the most recently added piece;
            // before the first piece it is dropped.
            image_.pieces.back().frames.push_back(ReadFrame());
        }
        return;
    }
    // Must come before section_ changes, because FinishImage uses the section to decide whether
    // the open image is loaded, counted or registered.
    FinishImage();
    if (name == "intro") {
        section_ = 0;
    } else if (name == "persistent") {
        section_ = 1;
    } else if (name == "game") {
        section_ = 2;
        // With the total given, the startup pass needs nothing more from the game section and
        // stops parsing instead of counting tag by tag.
        if (startupPass_ && HasAttr("files")) {
            assetCount_ += AttrInt("files");
            stopRequested = true;
        }
    } else if (name == "dynamic") {
        dynamicFolders_.push_back(Attr("path"));
    } else if (name == "image") {
        // The startup pass has dealt with the intro and persistent images. Returning before
        // buildingImage_ is set makes the nested frame tags be ignored too.
        if (!startupPass_ && section_ < 2) {
            return;
        }
        image_ = ImageRecord{};
        image_.path = Attr("path") + "/" + Attr("name");
        image_.name = Attr("name");
        // Missing, zero and negative values all become 1, so the cell grid has at least one column
        // and one row.
        image_.cols = HasAttr("cols") ? std::max(1, AttrInt("cols")) : 1;
        image_.rows = HasAttr("rows") ? std::max(1, AttrInt("rows")) : 1;
        // On unless the attribute is present and turns it off.
        image_.premultiply = !HasAttr("premultiply") || AttrBool("premultiply");
        if (AttrBool("minsubdivide")) {
            image_.flags |= 0x1;
        }
        std::string single = Attr("singleframe");
        if (single == "true" || single == "1") {
            image_.flags |= 0x1 | 0x8;
        } else if (single == "palette") {
            // Flags are only ever added: "palette" gives 0x59, and a format of A4R4G4B4 leaves
            // that unchanged because 0x40 is already set, while A8R8G8B8 makes it 0x79.
            image_.flags |= 0x1 | 0x8 | 0x10 | 0x40;
        }
        if (Attr("format") == "A8R8G8B8") {
            image_.flags |= 0x20;
        } else if (Attr("format") == "A4R4G4B4") {
            image_.flags |= 0x40;
        }
        buildingImage_ = true;
    } else if (name == "sound" || name == "track") {
        std::string path = Attr("path") + "/" + Attr("name");
        std::string assetName = Attr("name");
        bool sound = name == "sound";
        // Sounds and tracks are complete in a single tag, so they are handled at once, by the same
        // section and folder rules that FinishImage applies to images.
        if (startupPass_) {
            if (section_ < 2) {
                if (sound) {
                    registry_.LoadSound(path, assetName, section_ == 0);
                } else {
                    registry_.LoadTrack(path, assetName);
                }
            } else if (!InDynamicFolder(path)) {
                ++assetCount_;
            }
        } else if (section_ == 2) {
            if (InDynamicFolder(path)) {
                sound ? registry_.RegisterSound(path, assetName) : registry_.RegisterTrack(path, assetName);
            } else {
                sound ? registry_.LoadSound(path, assetName, false) : registry_.LoadTrack(path, assetName);
                if (progressStep_) {
                    progressStep_();
                }
            }
        }
    } else if (name == "alias") {
        // Aliases are taken in the second pass alone, the one that ends with ResolveAliases. If a
        // tag has both attributes, the image one is used.
        if (!startupPass_ && section_ == 2) {
            if (HasAttr("image")) {
                registry_.AddImageAlias(Attr("name"), Attr("image"));
            } else if (HasAttr("sound")) {
                registry_.AddSoundAlias(Attr("name"), Attr("sound"));
            }
        }
    }
}

void AssetManager::OnEndTag(const std::string& name) {
    if (name == "image") {
        FinishImage();
    }
}

} // namespace zintra
