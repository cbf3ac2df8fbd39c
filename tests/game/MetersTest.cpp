/*
 * Runs the hint and mistake meters as widgets inside the script fixture, checking the variables
 * they hand to their scripts, the screen calls they make and the points they report. Fill and
 * script clicks go into the hint meter, which updates the shared PlayerState and calls a recording
 * screen. The mistake meter builds its marks from an image the script host must already hold.
 */
#include "support/AnimationTestSupport.h"
#include "game/play/HintMeter.h"
#include "game/play/MistakeMeter.h"
#include "game/rules/Catalogue.h"
#include "game/rules/PlayerState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glimmora {
namespace {

// Records calls in place of the real screen. Coordinates are cut to whole numbers, so a reveal
// reads like "100,550 x3".
class RecordingHintScreen : public HintMeterScreen {
public:
    void RevealHints(float x, float y, int tiles) override {
        reveals.push_back(std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) +
                          " x" + std::to_string(tiles));
    }
    void PlayGlow() override { ++glows; }
    void ShowHintIntro() override { ++intros; }
    void SaveProfiles() override { ++saves; }
    std::vector<std::string> reveals;
    int glows = 0;
    int intros = 0;
    int saves = 0;
};

class Meters : public zintra::test::ScriptFixture {
protected:
    Catalogue catalogue;
    // Built from the catalogue, which must stay declared above it because members are initialised
    // in declaration order.
    PlayerState player{catalogue};
    RecordingHintScreen screen;
};

TEST_F(Meters, HintMeterFeedsItsScriptsAndLightsBulbs) {
    // A starting count other than 1 shows that the meter resets it, and a cleared seenHint lets
    // the first lit bulb bring up the notice.
    player.numHints = 3;
    player.seenHint = false;
    GridSizeEntry rules{0, 0, 6, 3, 2};
    auto* meter = new HintMeter(environment, 100, 500, 240, 80, rules, player, &screen);
    root->AttachChild(meter);
    EXPECT_EQ(player.numHints, 1) << "every puzzle starts with one lit bulb";
    EXPECT_EQ(meter->Variables()["c_numhints"].ToInt(), 1);
    // The target moves 50 to the right for each bulb: 200 for the second, 250 for the third.
    EXPECT_FLOAT_EQ(meter->FillPointX(), 100 + 50 + 50);
    EXPECT_FLOAT_EQ(meter->FillPointY(), 500 + 40 + 10);

    for (int frame : {2, 4, 6, 8, 10}) {
        meter->AddFill(1);
        EXPECT_EQ(meter->Variables()["hint_bulb"].ToString(), "hint_bulb2");
        EXPECT_EQ(meter->Variables()["hint_frame"].ToInt(), frame);
    }
    EXPECT_EQ(screen.glows, 0);
    meter->AddFill(1);
    EXPECT_EQ(meter->Variables()["hint_frame"].ToInt(), 11);
    EXPECT_EQ(screen.glows, 1);
    EXPECT_EQ(screen.intros, 1);
    EXPECT_TRUE(player.seenHint);
    EXPECT_EQ(player.numHints, 2);
    EXPECT_FLOAT_EQ(meter->FillPointX(), 100 + 100 + 50) << "trails now aim at the third bulb";

    // The script's click on the first bulb.
    meter->DoAction("hint", "0", 0);
    // Three tiles are revealed because the rules give 3 as the hint reward, at the same height as
    // the fill point.
    EXPECT_EQ(screen.reveals, (std::vector<std::string>{"100,550 x3"}));
    EXPECT_EQ(screen.saves, 1);
    EXPECT_EQ(player.numHints, 1);
    EXPECT_EQ(meter->Bulbs().HintsUsed(), 1);
    meter->DoAction("hint", "0", 0); // now empty
    meter->DoAction("hint", "2", 0); // never lit
    meter->DoAction("hint", "x", 0);
    // None of the three clicks above reached the screen: the count is still that of the first
    // reveal.
    EXPECT_EQ(screen.reveals.size(), 1u);

    // A second lit bulb does not show the notice again.
    for (int i = 0; i < 6; ++i) {
        meter->AddFill(1);
    }
    EXPECT_EQ(screen.glows, 2);
    EXPECT_EQ(screen.intros, 1);
    root->DetachChild(meter);
}

TEST_F(Meters, MistakeMeterCrossesOffItsMarks) {
    zintra::ImageSurface chance;
    std::vector<uint32_t> pixels(16 * 8, 0xffffffff);
    chance.SetPixels(true, pixels.data(), 16, 8);
    // Two cells across a 16 x 8 image make each cell 8 x 8. That gives the half cell of 4 in the
    // positions below, with frame 0 for an open mark and 1 for a crossed one.
    chance.SetCellGrid(2, 1);
    scriptHost.images["chanceLarge_pc"] = &chance;

    auto* meter = new MistakeMeter(environment, 300, 400, 200, 160, 10, 3, "pc");
    root->AttachChild(meter);
    ASSERT_EQ(meter->ChildCount(), 3);
    auto* first = dynamic_cast<zintra::DynamicWidget*>(meter->Children().front());
    ASSERT_NE(first, nullptr);
    // Child positions are relative to the meter, while SlotPoint adds its origin: 300 + 50 = 350.
    EXPECT_FLOAT_EQ(first->X(), 50 - 4);
    EXPECT_FLOAT_EQ(first->Y(), 60 - 4);
    EXPECT_EQ(first->Frame(), 0);
    EXPECT_FLOAT_EQ(meter->SlotPoint(0).x, 350);
    EXPECT_FLOAT_EQ(meter->SlotPoint(5).y, 480) << "past the marks: the meter's centre";

    // One mark more than the meter can show, to prove that the extra one is counted without
    // needing a widget.
    for (int i = 0; i < 4; ++i) {
        meter->AddMark();
    }
    EXPECT_EQ(first->Frame(), 1);
    EXPECT_EQ(meter->ShownMarks(), 4) << "the count runs past the marks";
    EXPECT_EQ(meter->Capacity(), 3);

    zintra::Widget* explosion = meter->Explode(root);
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(explosion->Parent(), root);
    auto* animation = dynamic_cast<zintra::AnimationWidget*>(explosion);
    ASSERT_NE(animation, nullptr);
    // The explosion is aimed at the centre of the meter: 300 + 200 / 2 = 400 and 400 + 160 / 2 =
    // 480.
    EXPECT_FLOAT_EQ(animation->Variables()["meter_x"].ToReal(), 400);
    EXPECT_FLOAT_EQ(animation->Variables()["meter_y"].ToReal(), 480);
    root->DetachChild(explosion);
    root->DetachChild(meter);
}

TEST_F(Meters, MistakeMeterWithoutItsImageStillCounts) {
    // Held by a smart pointer because this meter is never attached to the widget tree. Without the
    // image it has no mark widgets, yet its count does not depend on them.
    auto meter = std::make_unique<MistakeMeter>(environment, 0, 0, 200, 160, 15, 3, "pc");
    EXPECT_EQ(meter->ChildCount(), 0);
    meter->AddMark();
    EXPECT_EQ(meter->ShownMarks(), 1);
    EXPECT_EQ(meter->Explode(nullptr), nullptr) << "no parent to explode in";
}

} // namespace
} // namespace glimmora
