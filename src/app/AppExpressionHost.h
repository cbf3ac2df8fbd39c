#pragma once

#include "data/TableExpressionHost.h"

namespace zintra {

class AssetRegistry;
class ZintraAppBase;

// What expressions ask of the running program: the screen, the mouse, shader support, the random
// generator, the animation table and the assets by name.
// Owned by the application; the game's class adds the player's globals and the assets.
class AppExpressionHost : public TableExpressionHost {
public:
    AppExpressionHost(ZintraAppBase& app, std::uint32_t randomSeed);

    int ScreenWidth() const override;
    int ScreenHeight() const override;
    int MouseX() const override;
    int MouseY() const override;
    // Whether the render device runs shader programs.
    bool SupportsShaders() const override;
    bool AnimationExists(const std::string& name) override;
    // Borrowed; lookups answer nothing until it is set.
    void SetAssets(AssetRegistry* assets) { assets_ = assets; }
    ExtendedPropertyInterface* FindImage(const std::string& name) override;
    int SoundId(const std::string& name) override;
    int TrackId(const std::string& name) override;

private:
    ZintraAppBase& app_;
    AssetRegistry* assets_ = nullptr;
};

} // namespace zintra
