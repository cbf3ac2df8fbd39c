/*
 * Checks how a mistake meter places its marks, counts mistakes and picks a point for each mark.
 * The marks drawn fill complete rows, so there can be fewer than the capacity: 5 gives two rows of
 * two. Mistakes beyond the drawn marks still raise the count but get index -1.
 */
#include "game/rules/MistakeMarks.h"

#include <gtest/gtest.h>

#include <vector>

namespace glimmora {
namespace {

TEST(MistakeMarks, MarksFormNearSquareRowsBelowTheTitle) {
    struct Case {
        int capacity;
        int rows;
        int perRow;
    };
    const Case cases[] = {{3, 1, 3}, {9, 3, 3}, {8, 2, 4}, {5, 2, 2}, {1, 1, 1}};
    const int width = 200;
    const int height = 160;
    for (const Case& c : cases) {
        MistakeMarks marks(c.capacity, width, height);
        ASSERT_EQ(static_cast<int>(marks.Centres().size()), c.rows * c.perRow) << c.capacity;
        float stepX = static_cast<float>(width) / static_cast<float>(c.perRow + 1);
        // The top 40 pixels stay free and the rest is split into at least three rows, so a single
        // row is spaced like three: (160 - 40) / 3 = 40, which centres it at y = 60.
        float stepY = static_cast<float>(height - 40) / static_cast<float>(c.rows > 3 ? c.rows : 3);
        for (int i = 0; i < c.rows * c.perRow; ++i) {
            int r = i / c.perRow;
            int col = i % c.perRow;
            EXPECT_FLOAT_EQ(marks.Centres()[i].x, (col + 1) * stepX) << c.capacity << " mark " << i;
            EXPECT_FLOAT_EQ(marks.Centres()[i].y, (r + 0.5f) * stepY + 40) << c.capacity << " mark " << i;
        }
    }
}

TEST(MistakeMarks, CountRunsPastTheDrawnMarks) {
    MistakeMarks marks(5, 200, 160); // four marks drawn
    std::vector<int> crossed;
    for (int i = 0; i < 6; ++i) {
        crossed.push_back(marks.AddMark());
    }
    EXPECT_EQ(crossed, (std::vector<int>{0, 1, 2, 3, -1, -1}));
    EXPECT_EQ(marks.Shown(), 6);
}

TEST(MistakeMarks, TrailsAimAtTheirMarkOrTheCentre) {
    MistakeMarks marks(3, 200, 160);
    EXPECT_FLOAT_EQ(marks.SlotPoint(1).x, 100);
    EXPECT_FLOAT_EQ(marks.SlotPoint(1).y, 60);
    // Index 3 is past the last of the three marks, so the point falls back to the middle of the
    // 200 x 160 area.
    EXPECT_FLOAT_EQ(marks.SlotPoint(3).x, 100);
    EXPECT_FLOAT_EQ(marks.SlotPoint(3).y, 80);
    MistakeMarks none(0, 200, 160);
    EXPECT_TRUE(none.Centres().empty());
    EXPECT_EQ(none.AddMark(), -1);
}

TEST(MistakeMarks, ImageDependsOnGridSize) {
    EXPECT_EQ(MistakeMarks::ImageName(10, "pc"), "chanceLarge_pc");
    EXPECT_EQ(MistakeMarks::ImageName(15, "pc"), "chanceSmall_pc");
}

} // namespace
} // namespace glimmora
