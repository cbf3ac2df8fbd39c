/*
 * Checks that a trail's constructor arguments reach its animation script as variables, and that
 * the end of the script is reported to the creator listener.
 */
#include "game/play/TrailWidget.h"
#include "support/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace glimmora {
namespace {

class TrailWidgetTest : public zintra::test::ScriptFixture {};

TEST_F(TrailWidgetTest, ScriptSeesItsEndsAndItsEndReachesTheOwner) {
    Define(R"(<animation name="revealed_tile"><print message="source_x"/><print message="source_y"/>
        <print message="target_x"/><print message="target_y"/><print message="delay"/>
        <print message="show_sparkles"/></animation>)");
    auto* trail = new TrailWidget(environment, "revealed_tile", 3, 4, 250, 40, 11, true);
    trail->SetCreatorListener(root);
    int id = trail->Id();
    root->AttachChild(trail);
    Ticks(2);
    EXPECT_EQ(Printed(), (zintra::test::Lines{"0:3", "0:4", "0:250", "0:40", "0:11", "0:true"}));
    // The event carries the trail's id, and the search accepts it at any position among the events
    // root recorded.
    EXPECT_NE(std::find(root->events.begin(), root->events.end(), "done " + std::to_string(id)),
              root->events.end());
}

} // namespace
} // namespace glimmora
