/*
 * Answers the questions of expressions by asking the application for the screen size, its widget
 * manager for the mouse, and the asset registry for pictures, sounds and music. Nothing is cached,
 * so each answer reflects the moment of the call.
 */
#include "app/AppExpressionHost.h"

#include "app/ZintraAppBase.h"
#include "assets/AssetManager.h"
#include "gfx/ImageSurface.h"
#include "gfx/ShaderProgram.h"
#include "script/AnimationDefinition.h"
#include "widgets/WidgetManager.h"

namespace zintra {

AppExpressionHost::AppExpressionHost(ZintraAppBase& app, std::uint32_t randomSeed)
    : TableExpressionHost(randomSeed), app_(app) {}

int AppExpressionHost::ScreenWidth() const {
    return app_.Width();
}

int AppExpressionHost::ScreenHeight() const {
    return app_.Height();
}

int AppExpressionHost::MouseX() const {
    return app_.Widgets().LastMousePosition().first;
}

int AppExpressionHost::MouseY() const {
    return app_.Widgets().LastMousePosition().second;
}

bool AppExpressionHost::SupportsShaders() const {
    return ShadersSupported();
}

bool AppExpressionHost::AnimationExists(const std::string& name) {
    return AnimationTable::Process().Exists(name);
}

// Null stands both for no registry yet and for whatever the registry itself answers with null.
ExtendedPropertyInterface* AppExpressionHost::FindImage(const std::string& name) {
    return assets_ ? assets_->GetImage(name) : nullptr;
}

// Without a registry the answer is -1 rather than 0, as for tracks below.
int AppExpressionHost::SoundId(const std::string& name) {
    return assets_ ? assets_->GetSoundId(name) : -1;
}

int AppExpressionHost::TrackId(const std::string& name) {
    return assets_ ? assets_->GetTrackId(name) : -1;
}

} // namespace zintra
