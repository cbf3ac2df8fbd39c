#include "app/AppExpressionHost.h"

#include "app/ZintraAppBase.h"
#include "gfx/ShaderProgram.h"
#include "widgets/WidgetManager.h"

namespace zintra {

AppExpressionHost::AppExpressionHost(ZintraAppBase& app, std::uint32_t randomSeed)
    : ExpressionHost(randomSeed), app_(app) {}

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

} // namespace zintra
