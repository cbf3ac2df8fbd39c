#pragma once

#include "script/AnimationWidget.h"

#include <string>

namespace glimmora {

// The token that flies from a tile to a meter, or from a hint bulb to a tile. Its script (for
// example "revealed_tile") reads "source_x", "source_y", "target_x", "target_y" and "delay" (in
// updates), moves the token and ends; the owner grid hears the end as its creator listener.
// "show_sparkles" says whether this trail may sparkle.
class TrailWidget : public zintra::AnimationWidget {
public:
    TrailWidget(zintra::AnimationEnvironment& environment, const std::string& animation, float sourceX,
                float sourceY, float targetX, float targetY, int delay, bool sparkling);

    const char* ClassName() const override { return "TrailWidget"; }
};

} // namespace glimmora
