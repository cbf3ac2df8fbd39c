/*
 * Hands a scripted animation its start point, end point, delay and sparkle switch as script
 * variables; the flight itself is left to the animation's own commands.
 */
#include "game/play/TrailWidget.h"

namespace glimmora {

TrailWidget::TrailWidget(zintra::AnimationEnvironment& environment, const std::string& animation,
                         float sourceX, float sourceY, float targetX, float targetY, int delay,
                         bool sparkling)
    : zintra::AnimationWidget(environment, animation, 0, 0, true) {
    // The names must match those the animation script reads.
    Variables()["source_x"] = zintra::Value::Real(sourceX);
    Variables()["source_y"] = zintra::Value::Real(sourceY);
    Variables()["target_x"] = zintra::Value::Real(targetX);
    Variables()["target_y"] = zintra::Value::Real(targetY);
    Variables()["delay"] = zintra::Value::Int(delay);
    Variables()["show_sparkles"] = zintra::Value::Bool(sparkling);
}

} // namespace glimmora
