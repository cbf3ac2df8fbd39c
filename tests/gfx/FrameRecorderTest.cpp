/*
 * Checks that a recorder finds where a frame differs from the one before, and that redrawing those
 * parts gives the same pixels as drawing everything. A frame runs from Begin through AddDraw to
 * End, which compares the calls with the last frame held and returns damage rectangles, so a first
 * frame often serves as the reference for a second. The first tests feed plain vertices and need
 * no device. The later ones draw through Graphics between BeginFrame and EndFrame and read the
 * buffers back.
 */
#include "gfx/FrameRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/DeviceFixture.h"

namespace zintra {
namespace {

// ---- The comparison of frames, without a device ----

constexpr int kTargetWidth = 200;
constexpr int kTargetHeight = 100;

// A quad of two triangles, as the image drawing code sends one.
struct Quad {
    float x;
    float y;
    float size;
    uint32_t color = 0xffffffff;
};

void AddQuad(FrameRecorder& recorder, const Quad& q, const DrawState& state = {}) {
    const Vertex vertices[4] = {{q.x, q.y, 0, q.color},
                                {q.x + q.size, q.y, 0, q.color},
                                {q.x, q.y + q.size, 0, q.color},
                                {q.x + q.size, q.y + q.size, 0, q.color}};
    // The corners run upper left, upper right, lower left, lower right, so the two triangles share
    // the edge between corners 1 and 2.
    const uint32_t indices[6] = {0, 2, 1, 1, 2, 3};
    // There is no image, so null goes with stamp 0, and two quads compare equal when their
    // vertices and state do.
    recorder.AddDraw(state, nullptr, 0, nullptr, 0, std::nullopt, Primitive::Triangles, vertices, indices,
                     false);
}

std::vector<IRect> Frame(FrameRecorder& recorder, const std::vector<Quad>& quads) {
    recorder.Begin(kTargetWidth, kTargetHeight);
    for (const Quad& q : quads) {
        AddQuad(recorder, q);
    }
    // The damage is measured against the frame recorded before this one.
    return recorder.End();
}

bool Covers(const std::vector<IRect>& rects, int x, int y) {
    for (const IRect& r : rects) {
        // Right and bottom edges lie outside: a rectangle at x 80 with width 10 covers 80 to 89.
        if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) {
            return true;
        }
    }
    return false;
}

// Ten quads in a row, the way a grid of tiles is drawn.
std::vector<Quad> Row() {
    std::vector<Quad> quads;
    for (int i = 0; i < 10; ++i) {
        // Tile i covers x from 20 * i to 20 * i + 9 and y from 10 to 19. The gaps of 10 pixels let
        // damage be padded a little without reaching a neighbour, so a point at x 20 * i + 5, y 15
        // stands for one tile.
        quads.push_back({static_cast<float>(i * 20), 10, 10});
    }
    return quads;
}

TEST(FrameRecorder, DamageIsWhereTheFramesDiffer) {
    struct Case {
        const char* name;
        std::function<void(std::vector<Quad>&)> change;
        // Points are tested, not whole rectangles, so the recorder may pad or join its rectangles
        // as long as it stays off the points in kept.
        std::vector<std::pair<int, int>> damaged;
        std::vector<std::pair<int, int>> kept;
    } cases[] = {
        {"nothing changed", [](std::vector<Quad>&) {}, {}, {{5, 15}, {185, 15}}},
        {"a tile changes colour",
         [](std::vector<Quad>& q) { q[4].color = 0xff00ff00; },
         {{85, 15}},
         {{65, 15}, {105, 15}, {5, 15}}},
        {"a tile moves: both places",
         [](std::vector<Quad>& q) { q[2].y = 60; },
         {{45, 15}, {45, 65}},
         {{25, 15}, {65, 15}}},
        // An edit script, not a position-by-position comparison: what follows an insertion stays.
        {"a draw inserted early",
         [](std::vector<Quad>& q) {
             // This moves nine tiles one place further in the list; paired by position, they would
             // all count as changed.
             q.insert(q.begin() + 1, Quad{100, 50, 10});
         },
         {{105, 55}},
         {{25, 15}, {185, 15}, {5, 15}}},
        {"a draw left out",
         [](std::vector<Quad>& q) { q.erase(q.begin() + 3); },
         {{65, 15}},
         {{85, 15}, {185, 15}}},
        // Apart, two draws give the same pixels in either order.
        {"two draws apart swap",
         [](std::vector<Quad>& q) { std::swap(q[5], q[6]); },
         {},
         {{5, 15}, {185, 15}}},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so no frame of an earlier case serves as the reference.
        FrameRecorder recorder;
        std::vector<Quad> first = Row();
        std::vector<Quad> second = first;
        c.change(second);
        // Recorded for its effect on the next call. With nothing before it, it reports the whole
        // target, which is of no interest here.
        Frame(recorder, first);
        std::vector<IRect> damage = Frame(recorder, second);
        for (auto [x, y] : c.damaged) {
            EXPECT_TRUE(Covers(damage, x, y)) << c.name << " at " << x << "," << y;
        }
        for (auto [x, y] : c.kept) {
            EXPECT_FALSE(Covers(damage, x, y)) << c.name << " at " << x << "," << y;
        }
    }
}

TEST(FrameRecorder, OverlappingDrawsThatSwapAreDamageWhereTheyOverlap) {
    FrameRecorder recorder;
    // The two small quads share x 110 to 114, y 10 to 24. The one drawn last wins there, so
    // swapping them changes pixels. The large quad below stays in place, and (50, 50) checks that
    // it is not damaged.
    std::vector<Quad> first = {{0, 0, 200}, {100, 10, 15, 0xffff0000}, {110, 10, 15, 0xff00ff00}};
    std::vector<Quad> second = {first[0], first[2], first[1]};
    Frame(recorder, first);
    std::vector<IRect> damage = Frame(recorder, second);
    EXPECT_TRUE(Covers(damage, 112, 15));
    EXPECT_FALSE(Covers(damage, 50, 50));
}

TEST(FrameRecorder, WithoutALastFrameTheWholeTargetIsDamaged) {
    const IRect whole{0, 0, kTargetWidth, kTargetHeight};
    FrameRecorder recorder;
    EXPECT_EQ(Frame(recorder, Row()), std::vector<IRect>{whole}) << "first frame";
    // The first call was kept as the reference, so the same picture again has no damage.
    EXPECT_TRUE(Frame(recorder, Row()).empty());
    recorder.Forget();
    EXPECT_EQ(Frame(recorder, Row()), std::vector<IRect>{whole}) << "after Forget";
    // A target of another size makes the last frame useless as a reference, even where the two
    // sizes overlap.
    recorder.Begin(kTargetWidth / 2, kTargetHeight);
    AddQuad(recorder, {0, 0, 10});
    EXPECT_EQ(recorder.End(), (std::vector<IRect>{{0, 0, kTargetWidth / 2, kTargetHeight}}))
        << "another target size";
    recorder.Begin(kTargetWidth / 2, kTargetHeight);
    AddQuad(recorder, {0, 0, 10});
    // For End, the same quad at the same size would be no damage. Abandon makes no use of that
    // match and reports the whole target.
    EXPECT_EQ(recorder.Abandon(), (std::vector<IRect>{{0, 0, kTargetWidth / 2, kTargetHeight}}));
    EXPECT_EQ(recorder.Calls().size(), 1u) << "abandoned calls stay for drawing";
    EXPECT_EQ(Frame(recorder, {}), std::vector<IRect>{whole}) << "after an abandoned frame";
}

TEST(FrameRecorder, FramesThatShareLittleAreDrawnWhole) {
    std::vector<Quad> before;
    std::vector<Quad> after;
    // No draw is in both frames, so turning one into the other takes kMaxEdits removals and as
    // many insertions, twice the limit. Past the limit the answer is one rectangle for the whole
    // target.
    for (int i = 0; i < FrameRecorder::kMaxEdits; ++i) {
        before.push_back({static_cast<float>(i % 50), 0, 1});
        after.push_back({static_cast<float>(i % 50), 50, 1});
    }
    FrameRecorder recorder;
    Frame(recorder, before);
    EXPECT_EQ(Frame(recorder, after), (std::vector<IRect>{{0, 0, kTargetWidth, kTargetHeight}}));
}

TEST(FrameRecorder, SourcesStateAndTransformAreCompared) {
    auto image = std::make_unique<ImageSurface>();
    // (15, 12) lies inside this triangle because 15 + 12 is below 30, and (115, 12) lies inside
    // its copy moved by 100.
    const Vertex vertices[3] = {{10, 10}, {20, 10}, {10, 20}};
    struct Draw {
        // The stamp stands for the contents of the image. The pointer is the same in both frames,
        // so a changed stamp is what reveals a new picture.
        uint64_t stamp = 1;
        DrawMode mode = DrawMode::Normal;
        float shift = 0; // a translation of the view transform
        // A changed scissor makes it another draw as a whole: (12, 12) lies inside the cut and
        // looks the same in both frames, yet it counts as damage.
        std::optional<IRect> scissor;
    };
    struct Case {
        const char* name;
        Draw second;
        bool damaged;
        std::pair<int, int> at;
    } cases[] = {
        {"the same", {}, false, {15, 12}},
        {"the image's picture changed", {2, DrawMode::Normal, 0, std::nullopt}, true, {15, 12}},
        {"another draw mode", {1, DrawMode::Additive, 0, std::nullopt}, true, {15, 12}},
        {"moved by the transform: the new place", {1, DrawMode::Normal, 100, std::nullopt}, true, {115, 12}},
        {"moved by the transform: the old place", {1, DrawMode::Normal, 100, std::nullopt}, true, {15, 12}},
        {"scissor cut", {1, DrawMode::Normal, 0, IRect{0, 0, 14, 100}}, true, {12, 12}},
    };
    for (const Case& c : cases) {
        FrameRecorder recorder;
        auto draw = [&](const Draw& d) {
            DrawState state;
            state.mode = d.mode;
            // Without a shift the draw has no transform at all, rather than an identity matrix.
            if (d.shift != 0) {
                state.hasTransform = true;
                state.transform = Matrix4::Translation(d.shift, 0);
            }
            recorder.Begin(kTargetWidth, kTargetHeight);
            // With an empty index list the vertices are taken in order.
            recorder.AddDraw(state, image.get(), d.stamp, nullptr, 0, d.scissor, Primitive::Triangles,
                             vertices, {}, false);
            return recorder.End();
        };
        draw({});
        std::vector<IRect> damage = draw(c.second);
        EXPECT_EQ(Covers(damage, c.at.first, c.at.second), c.damaged) << c.name;
        // (60, 60) is away from the triangle in both of its places, so damage there would mean a
        // needless redraw of the whole target.
        EXPECT_FALSE(Covers(damage, 60, 60)) << c.name;
    }
}

TEST(FrameRecorder, ATurnedDrawIsBoundedWhereItReallyLands) {
    // A quad turned a quarter about the z axis around (50, 50), then one tilted towards the eye.
    FrameRecorder recorder;
    DrawState turned;
    turned.hasTransform = true;
    // The leftmost matrix applies first: move the centre to the origin, turn, move back. The
    // corner (60, 45) becomes (10, -5), then (5, 10), then (55, 60).
    turned.transform =
        Matrix4::Translation(-50, -50) * Matrix4::RotationZ(3.14159265f / 2) * Matrix4::Translation(50, 50);
    recorder.Begin(kTargetWidth, kTargetHeight);
    AddQuad(recorder, {60, 45, 10}, turned); // lands on x 45..55, y 60..70
    ASSERT_EQ(recorder.Calls().size(), 1u);
    IRect bounds = recorder.Calls()[0].bounds;
    EXPECT_LE(bounds.x, 45);
    EXPECT_GE(bounds.x + bounds.width, 55);
    EXPECT_LE(bounds.y, 60);
    EXPECT_GE(bounds.y + bounds.height, 70);
    // The bounds may be padded, but less than 16 for a quad of 10 rules out a fallback to the
    // whole target.
    EXPECT_LT(bounds.width, 16);
    EXPECT_LT(bounds.height, 16);

    DrawState behind;
    behind.hasTransform = true;
    behind.transform = Matrix4::Translation(0, 0, -3.0f * kTargetWidth); // behind the eye
    AddQuad(recorder, {0, 0, 10}, behind);
    ASSERT_EQ(recorder.Calls().size(), 2u);
    // Points behind the eye have no usable place on the target after the divide, so the bounds
    // widen to all of it.
    EXPECT_EQ(recorder.Calls()[1].bounds, (IRect{0, 0, kTargetWidth, kTargetHeight}));

    AddQuad(recorder, {500, 500, 10}); // off the target: nothing to draw, nothing held
    EXPECT_EQ(recorder.Calls().size(), 2u);
}

TEST(FrameRecorder, MergedDamageIsDisjointAndCoversEveryRectangle) {
    std::vector<IRect> rects;
    for (int i = 0; i < 40; ++i) {
        // Fixed steps scatter the rectangles the same way on each run: the second is at (37, 53),
        // 6 wide and 5 high.
        rects.push_back({(i * 37) % 180, (i * 53) % 90, 5 + i % 7, 4 + i % 5});
    }
    for (size_t limit : {size_t{1}, size_t{3}, FrameRecorder::kMaxDamageRects}) {
        std::vector<IRect> merged = MergeDamage(rects, limit);
        EXPECT_LE(merged.size(), limit);
        for (const IRect& r : rects) {
            // Joining may add area but must lose none: a pixel left out would keep the picture of
            // the last frame.
            for (int y = r.y; y < r.y + r.height; ++y) {
                for (int x = r.x; x < r.x + r.width; ++x) {
                    ASSERT_TRUE(Covers(merged, x, y)) << limit << ": " << x << "," << y;
                }
            }
        }
        for (size_t i = 0; i < merged.size(); ++i) {
            for (size_t j = i + 1; j < merged.size(); ++j) {
                // Where two rectangles overlapped, the shared pixels would be redrawn twice.
                EXPECT_TRUE(IntersectRects(merged[i], merged[j]).IsEmpty()) << limit;
            }
        }
    }
    EXPECT_TRUE(MergeDamage({{0, 0, 0, 5}}, 4).empty()) << "empty rectangles are dropped";
}

// ---- Frames on the real device: the same pixels as drawing everything ----

class FrameDeviceTest : public DeviceTest {
protected:
    std::vector<uint32_t> Picture() {
        const uint32_t* pixels = device->DrawBuffer()->GetPixels();
        // A copy is needed because later frames draw over the buffer. The two pointers are read as
        // a range, not as two values.
        return {pixels, pixels + static_cast<size_t>(kWidth) * kHeight};
    }
};

TEST_F(FrameDeviceTest, HeldBackFramesGiveTheSamePicturesAsDrawingEverything) {
    auto background = SolidImage(kWidth, kHeight, 0xff203040);
    auto sprite = SolidImage(8, 8, 0xffff8000);
    auto glass = SolidImage(16, 16, 0x8000ff00);
    auto changing = SolidImage(6, 6, 0xff0000ff);
    auto layer = std::make_unique<ImageSurface>(device.get(), 10, 10);
    // Each frame: a background, a sprite that moves, glass that comes and goes in the middle of the
    // frame, an image whose picture changes, a surface drawn twice with other contents, a picture made
    // and dropped within the frame, a turned sprite, and a clear.
    auto drawFrame = [&](int frame) {
        // The image is blue in frames 0, 3 and 6 and yellow in the others, while its address stays
        // the same.
        std::vector<uint32_t> pixels(36, frame % 3 == 0 ? 0xff0000ff : 0xffffff00);
        changing->SetPixels(true, pixels.data(), 6, 6);
        Graphics g;
        g.DrawImage(background.get(), 0, 0);
        g.DrawImage(sprite.get(), static_cast<float>(2 + frame * 3), 4);
        if (frame % 2 == 1) {
            g.DrawImage(glass.get(), 20, 20);
        }
        g.DrawImage(changing.get(), 40, 30);
        if (frame >= 4) {
            for (uint32_t colour : {0xffff0000u, 0xff00ffffu}) {
                {
                    // This Graphics ends with its block, so the fill has reached the layer before
                    // the layer is drawn from.
                    Graphics inLayer(layer.get());
                    inLayer.SetDrawMode(DrawMode::Replace);
                    inLayer.SetColor(Color::FromPacked(colour));
                    inLayer.FillRect(0, 0, 10, 10);
                }
                // The layer is red for the draw at x 2 and cyan for the one at x 14. A frame that
                // is held back must keep the two apart; drawing both from the final contents would
                // give cyan twice.
                g.DrawImage(layer.get(), colour == 0xffff0000u ? 2.0f : 14.0f, 34);
            }
        }
        if (frame == 5) {
            auto once = SolidImage(4, 4, 0xffffffff);
            g.DrawImage(once.get(), 50, 4);
            // The queue refers to the image, so it must be flushed before the image goes. In a
            // frame that is held back, the recorded draw then has to outlive the image.
            g.FlushBatch();
        }
        Matrix4 turn = Matrix4::RotationZ(0.3f * static_cast<float>(frame));
        g.DrawImageTransformed(sprite.get(), turn, 54, 40, FRect{0, 0, 8, 8});
        g.ClearRect(static_cast<float>(frame), 44, 4, 4);
    };
    const int kFrames = 8;
    std::vector<std::vector<uint32_t>> expected;
    // Without BeginFrame the draws go straight to the buffer, which gives the reference pictures.
    // The opaque background covers the buffer, so nothing of the frame before shows through.
    for (int frame = 0; frame < kFrames; ++frame) {
        drawFrame(frame);
        expected.push_back(Picture());
    }
    // Black removes the last reference picture, so pixels that the second pass fails to draw
    // cannot pass for right ones.
    FillBackground(Color(0, 0, 0, 255));
    for (int frame = 0; frame < kFrames; ++frame) {
        device->BeginFrame();
        drawFrame(frame);
        // The result is true because each frame differs from the one before: the sprite moves by 3
        // pixels every time.
        EXPECT_TRUE(device->EndFrame()) << frame;
        std::vector<uint32_t> actual = Picture();
        for (size_t i = 0; i < actual.size(); ++i) {
            ASSERT_TRUE(NearArgb(actual[i], expected[static_cast<size_t>(frame)][i], 0))
                << "frame " << frame << " at " << i % kWidth << "," << i / kWidth;
        }
    }
}

TEST_F(FrameDeviceTest, OnlyWhatChangedIsDrawnAgain) {
    auto background = SolidImage(kWidth, kHeight, 0xff203040);
    auto sprite = SolidImage(4, 4, 0xffff8000);
    auto frame = [&](float x) {
        device->BeginFrame();
        Graphics g;
        g.DrawImage(background.get(), 0, 0);
        g.DrawImage(sprite.get(), x, 10);
        g.FlushBatch();
        // EndFrame runs while g still exists, so the flush above is needed: the queue would
        // otherwise empty after the frame had closed.
        return device->EndFrame();
    };
    EXPECT_TRUE(frame(10));
    // The counter runs on from frame to frame, so the checks work on differences.
    long long before = device->RedrawnPixels();
    EXPECT_FALSE(frame(10)) << "an unchanged frame changes nothing";
    EXPECT_EQ(device->RedrawnPixels(), before);
    EXPECT_TRUE(frame(30));
    long long redrawn = device->RedrawnPixels() - before;
    EXPECT_GT(redrawn, 0);
    EXPECT_LT(redrawn, kWidth * kHeight / 4) << "the sprite's two places, not the whole buffer";
    EXPECT_EQ(Pixel(31, 11), 0xffff8000u);
    EXPECT_EQ(Pixel(11, 11), 0xff203040u);

    // Drawn into outside a frame, the buffer no longer matches the last frame: drawn whole again.
    FillBackground(Color(255, 255, 255, 255));
    before = device->RedrawnPixels();
    EXPECT_TRUE(frame(30));
    // The fill above is not part of a frame. Compared with the last frame, x 30 against x 30 would
    // show no change and leave white around the sprite.
    EXPECT_EQ(device->RedrawnPixels() - before, kWidth * kHeight);
    EXPECT_EQ(Pixel(1, 1), 0xff203040u);
}

TEST_F(FrameDeviceTest, TheWindowShowsEveryFrameThoughOnlyChangesArePresented) {
    // The window at the logical size and at twice it, with and without a cursor the device draws
    // (moving from frame to frame, and gone for the last one); the test window keeps its picture (a
    // pixel buffer), so after the first present only what changed is copied.
    const uint32_t kCursorColour = 0xff10e010;
    for (bool withCursor : {false, true}) {
        for (int scale : {1, 2}) {
            // Starts again for each pairing, with the window size first and the logical size after
            // it.
            Start(kWidth * scale, kHeight * scale, kWidth, kHeight);
            auto background = SolidImage(kWidth, kHeight, 0xff203040);
            auto sprite = SolidImage(5, 5, 0xffff8000);
            auto cursor = SolidImage(4, 4, kCursorColour);
            const int kFrames = 6;
            for (int frame = 0; frame < kFrames; ++frame) {
                device->BeginFrame();
                {
                    Graphics g;
                    g.DrawImage(background.get(), 0, 0);
                    g.DrawImage(sprite.get(), static_cast<float>(3 + frame * 9),
                                static_cast<float>(2 + frame * 7));
                    if (frame == 3) {
                        // Blended, and present in this frame alone, so the pixels under it must be
                        // rebuilt in the next frame and not just drawn over.
                        g.SetColor(Color(255, 255, 255, 128));
                        g.FillRect(40, 4, 10, 10);
                    }
                }
                device->EndFrame();
                // The cursor's hot spot is its middle: it covers (x - 2, y - 2) to (x + 1, y + 1).
                const int cursorX = 50 - frame * 7;
                const int cursorY = 10 + frame * 5;
                // The last frame takes the cursor away, so the pixels it covered must come back.
                const bool cursorShown = withCursor && frame < kFrames - 1;
                if (cursorShown) {
                    device->SetCursorImage(cursor.get(), nullptr);
                    // There is no Present in this branch: the cursor calls are expected to bring
                    // the new frame to the window as well.
                    device->SetCursorPosition(cursorX, cursorY);
                } else {
                    device->SetCursorImage(nullptr, nullptr);
                    device->Present();
                }
                std::vector<uint32_t> frameNow = Picture();
                const uint32_t* window = device->BackBuffer()->GetPixels();
                ASSERT_NE(window, nullptr);
                for (int y = 0; y < kHeight * scale; ++y) {
                    for (int x = 0; x < kWidth * scale; ++x) {
                        // Each logical pixel fills a block of scale x scale window pixels without
                        // smoothing: at scale 2, columns 6 and 7 both show column 3.
                        int fx = x / scale;
                        int fy = y / scale;
                        bool underCursor = cursorShown && fx >= cursorX - 2 && fx < cursorX + 2 &&
                                           fy >= cursorY - 2 && fy < cursorY + 2;
                        // Setting the alpha byte on both sides leaves it out of the comparison.
                        uint32_t shown = window[static_cast<size_t>(y) * kWidth * scale + x] | 0xff000000u;
                        uint32_t expected =
                            underCursor ? kCursorColour
                                        : frameNow[static_cast<size_t>(fy) * kWidth + fx] | 0xff000000u;
                        ASSERT_EQ(shown, expected) << "cursor " << withCursor << " scale " << scale
                                                   << " frame " << frame << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace zintra
