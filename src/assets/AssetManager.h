#pragma once

#include "data/Parser.h"
#include "text/FontContext.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace zintra {

class ApplicationAudio;
class ImageSurface;
class SoundManager;
class TrackInterface;

// One trimmed frame of an atlas piece: the untrimmed size, where the stored rectangle sits in it, and the
// stored rectangle in the picture.
struct AssetFrame {
    float width = 0;
    float height = 0;
    float destOffsetX = 0;
    float destOffsetY = 0;
    float sourceX = 0;
    float sourceY = 0;
    float sourceWidth = 0;
    float sourceHeight = 0;
};

struct AssetPiece {
    std::string name;
    int cols = 1;
    int rows = 1;
    std::vector<AssetFrame> frames;
};

// An image of the catalogue: the file (folder + "/" + name, without extension) and how to cut it.
struct ImageRecord {
    std::string path;
    std::string name;
    int cols = 1;
    int rows = 1;
    int flags = 0;
    bool premultiply = true;
    std::vector<AssetPiece> pieces;
};

struct SoundRecord {
    std::string path;
    std::string name;
    int id = -1;
};

// The names of a group's images, sounds and tracks.
struct AssetSets {
    std::set<std::string> images;
    std::set<std::string> sounds;
    std::set<std::string> tracks;
};

// What the asset registry borrows from the application. Every part may be missing: images then never
// load, sounds and tracks keep identifier -1.
struct AssetServices {
    std::vector<std::string> resourceFolders{""};
    // Decodes a record's image (trying the resource folders, with its alpha companion); null when it
    // cannot. Atlas pages get their frame table from the record's pieces.
    std::function<std::unique_ptr<ImageSurface>(const ImageRecord& record)> loadImage;
    SoundManager* sounds = nullptr;
    TrackInterface* music = nullptr;
    ApplicationAudio* audio = nullptr;
    ErrorReporter* reporter = nullptr;
};

// The registries of images, sounds and music tracks by name, each behind its own lock, so that the main
// thread can look assets up while a loading thread fills them. Owns every image it loaded. Filled by the
// catalogue passes (AssetManager) and by group loads of the loading screens.
class AssetRegistry : public FontImageSource {
public:
    explicit AssetRegistry(AssetServices services);
    // The image loader of the game: decodes the record's file (any image extension, with its alpha
    // companion) from the first resource folder that has it.
    static std::function<std::unique_ptr<ImageSurface>(const ImageRecord&)>
    FileLoader(std::vector<std::string> resourceFolders);
    ~AssetRegistry() override;
    AssetRegistry(const AssetRegistry&) = delete;
    AssetRegistry& operator=(const AssetRegistry&) = delete;

    // Loaded images only (atlas pieces and aliases included); null for anything else.
    ImageSurface* GetImage(const std::string& name);
    // Loads `path` as a one-cell image under `name` when no image of that name is loaded.
    ImageSurface* GetOrLoadImage(const std::string& name, const std::string& path) override;
    // The identifier, or -1.
    int GetSoundId(const std::string& name);
    int GetTrackId(const std::string& name);
    bool IsRegisteredImage(const std::string& name);
    // The names of the loaded images, in name order (for the developer's image dump).
    std::vector<std::string> LoadedImageNames();

    // Every image, sound and track record whose path contains the filter, and the page of every atlas
    // piece whose name contains it.
    void CollectGroupAssets(const std::string& filter, AssetSets& out);
    // Makes a group hold exactly these assets: what it no longer needs (and no other group does) is
    // unloaded, then what is new is loaded. Nothing happens when the tag is the group's stored tag.
    // Stops after the current asset when `abort` is set; the group's tag is then cleared. True when done.
    bool LoadGroup(const std::string& tag, const AssetSets& sets, const std::atomic<bool>* abort,
                   const std::string& groupName);
    void UnloadIntroAssets();
    void UnloadAll();
    // Lets go of the system copies of loaded pictures that can be decoded again from their files:
    // pictures on screen draw from their textures, the others are decoded again when next wanted.
    // Call from the thread that draws. Returns the bytes freed.
    size_t ReleaseDecodablePixels();

    // Used by the catalogue passes.
    void LoadImageRecord(const ImageRecord& record, bool intro);
    void RegisterImageRecord(const ImageRecord& record);
    void LoadSound(const std::string& path, const std::string& name, bool intro);
    void RegisterSound(const std::string& path, const std::string& name);
    void LoadTrack(const std::string& path, const std::string& name);
    void RegisterTrack(const std::string& path, const std::string& name);
    void AddImageAlias(const std::string& alias, const std::string& target);
    void AddSoundAlias(const std::string& alias, const std::string& target);
    // Gives every alias its target's image or identifier.
    void ResolveAliases();

    size_t LoadedImageCount();
    std::string GroupTag(const std::string& group);

private:
    struct Group {
        std::string tag;
        AssetSets sets;
    };

    // Under the image lock.
    bool LoadImageLocked(const ImageRecord& record);
    void UnloadImageLocked(const std::string& name);
    std::string ResolveImageLocked(const std::string& name) const;
    int LoadSoundFile(const std::string& path, int id);
    int LoadTrackFile(const std::string& path, int id);
    void ReleaseSoundId(int id);
    void ReleaseTrackId(int id);

    AssetServices services_;

    std::recursive_mutex imageLock_;
    std::map<std::string, ImageRecord> imageRecords_;
    std::map<std::string, std::unique_ptr<ImageSurface>> ownedImages_;
    std::map<std::string, ImageSurface*> loadedImages_;
    std::set<std::string> loadedImageNames_;
    std::map<std::string, std::string> pieceMap_;
    std::map<std::string, std::string> imageAliases_;
    std::vector<std::string> introImages_;

    std::recursive_mutex soundLock_;
    std::map<std::string, SoundRecord> soundRecords_;
    std::map<std::string, int> soundIds_;
    std::set<std::string> loadedSoundNames_;
    std::map<std::string, std::string> soundAliases_;
    std::vector<std::string> introSounds_;

    std::recursive_mutex trackLock_;
    std::map<std::string, SoundRecord> trackRecords_;
    std::map<std::string, int> trackIds_;
    std::set<std::string> loadedTrackNames_;

    std::map<std::string, Group> groups_;
};

// A pass over the asset catalogue "properties/assets.xml" with its sections "intro", "persistent" and
// "game". The startup pass loads the intro and persistent assets and counts the game assets; the game
// pass loads the game assets (one progress step each) and registers those in dynamic folders for groups.
class AssetManager : public Parser {
public:
    AssetManager(bool startupPass, AssetRegistry& registry, const std::vector<std::string>& resourceFolders,
                 ErrorReporter* reporter = nullptr, std::function<void()> progressStep = {});

    int AssetCount() const { return assetCount_; }
    const std::vector<std::string>& DynamicFolders() const { return dynamicFolders_; }

protected:
    void OnStartTag(const std::string& name) override;
    void OnEndTag(const std::string& name) override;

private:
    void FinishImage();
    bool InDynamicFolder(const std::string& path) const;
    AssetFrame ReadFrame();
    AssetPiece& PieceNamed(const std::string& name);

    bool startupPass_;
    AssetRegistry& registry_;
    std::function<void()> progressStep_;
    int assetCount_ = 0;
    int section_ = 0; // 0 intro, 1 persistent, 2 game
    std::vector<std::string> dynamicFolders_;
    bool buildingImage_ = false;
    ImageRecord image_;
};

} // namespace zintra
