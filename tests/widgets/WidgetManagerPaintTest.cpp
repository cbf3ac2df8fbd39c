/*
 * Checks what a frame draws, in which order, and with which drawing context. Each widget logs its
 * absolute origin when painted and keeps a copy of the context it was given, so tests can compare
 * both the sequence and the inherited clip, flags and depth offset. Overlays take a second path: a
 * widget queues itself by priority during drawing and is called back later in the same frame.
 * Tests that use DrawFrame force a repaint, while the first one calls PaintScreen directly to
 * check the dirty state.
 */
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace zintra::test {
namespace {

using WidgetPaint = WidgetFixture;

TEST_F(WidgetPaint, PaintScreenDrawsOnlyWhenDirtyThroughTheFrameHook) {
    Image* screen = reinterpret_cast<Image*>(0x1000); // never dereferenced by the tree
    manager.SetScreenImage(screen);
    std::vector<Image*> frames;
    manager.SetFrameBegin([&](Image* image) {
        frames.push_back(image);
        // The shift shows that the returned context is the root of the drawing: a is painted at 10
        // + 1, 20 + 2 and its child at 11 + 3, 22 + 4.
        Graphics g;
        g.Translate(1, 2);
        return g;
    });
    LogWidget* a = Add("a", 10, 20, 5, 5);
    Add(*a, "inner", 3, 4, 1, 1);
    LogWidget* hidden = Add("hidden", 0, 0, 5, 5);
    // Visible itself, but expected to be skipped along with its hidden parent.
    Add(*hidden, "under-hidden", 0, 0, 5, 5);
    hidden->SetVisible(false);

    EXPECT_TRUE(manager.PaintScreen());
    EXPECT_EQ(TakeLog(), (Log{"a paint 11,22", "inner paint 14,26"}));
    EXPECT_FALSE(manager.IsDirty());
    // The first call cleared the dirty state, so this one neither draws nor calls the hook, and
    // only one frame is recorded.
    EXPECT_FALSE(manager.PaintScreen());
    EXPECT_EQ(frames, (std::vector<Image*>{screen}));
    // A current context exists only while a frame is being drawn.
    EXPECT_EQ(manager.CurrentGraphics(), nullptr);
}

TEST_F(WidgetPaint, ContainerFlagsSetTheDrawingContextOfTheirSubtree) {
    struct Case {
        const char* what;
        int parentAdd, parentRemove, childAdd, childRemove;
        Log painted;
        bool childBatched, childLayered;
        // The parent has depth 3 and the child 2, so the default sum is 5. It is 0 when the parent
        // removes the depth offset flag, and 2 when the parent is not drawn and only the child's
        // own depth counts.
        int childDepthOffset;
    };
    const Case cases[] = {
        {"defaults add the depths", 0, 0, 0, 0, {"parent paint 0,0", "child paint 0,0"}, false, false, 5},
        // Opening a layer needs a render device, which these tests do not start: the layered bit
        // leaves the context as it is here, and the renderer's pixel tests cover layers.
        {"batched reaches the subtree",
         kWidgetFlagBatched | kWidgetFlagLayered,
         0,
         0,
         0,
         {"parent paint 0,0", "child paint 0,0"},
         true,
         false,
         5},
        {"a child can drop them",
         kWidgetFlagBatched | kWidgetFlagLayered,
         0,
         0,
         kWidgetFlagLayered,
         {"parent paint 0,0", "child paint 0,0"},
         true,
         false,
         5},
        {"no depth offset in the subtree",
         0,
         kWidgetFlagDepthOffset,
         0,
         0,
         {"parent paint 0,0", "child paint 0,0"},
         false,
         false,
         0},
        {"the draw bit skips the widget and its subtree", 0, kWidgetFlagDraw, 0, 0, {}, false, false, 0},
        {"a child can draw again under a hidden parent",
         0,
         kWidgetFlagDraw,
         kWidgetFlagDraw,
         0,
         {"child paint 0,0"},
         false,
         false,
         2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        LogWidget* parent = Add("parent", 0, 0, 10, 10, 3);
        LogWidget* child = Add(*parent, "child", 0, 0, 10, 10, 2);
        parent->SetFlagModifiers(test.parentAdd, test.parentRemove);
        child->SetFlagModifiers(test.childAdd, test.childRemove);
        TakeLog();
        DrawFrame();
        EXPECT_EQ(TakeLog(), test.painted);
        // Empty when the child was never painted, as in the case where the draw bit is removed for
        // the whole subtree. The expected context values of that row are then not compared.
        if (child->lastGraphics) {
            EXPECT_EQ(child->lastGraphics->IsBatched(), test.childBatched);
            EXPECT_EQ(child->lastGraphics->IsLayered(), test.childLayered);
            EXPECT_EQ(child->lastGraphics->DepthOffset(), test.childDepthOffset);
        }
        parent->RemoveFromParent();
        host.ProcessPendingDeletes();
    }
}

TEST_F(WidgetPaint, ClippingContainerClipsItsChildren) {
    LogWidget* panel = Add("panel", 10, 20, 50, 40);
    // Reaches from (40, 50) well past the panel's right and bottom edges. The clip must stay the
    // panel's own rectangle, given in absolute coordinates.
    LogWidget* child = Add(*panel, "child", 30, 30, 100, 100);
    LogWidget* sibling = Add("sibling", 0, 0, 10, 10);
    panel->SetClips(true);
    DrawFrame();
    ASSERT_TRUE(child->lastGraphics);
    EXPECT_FLOAT_EQ(child->lastGraphics->ClipX(), 10);
    EXPECT_FLOAT_EQ(child->lastGraphics->ClipY(), 20);
    EXPECT_FLOAT_EQ(child->lastGraphics->ClipWidth(), 50);
    EXPECT_FLOAT_EQ(child->lastGraphics->ClipHeight(), 40);
    // The clip does not leak to the panel's siblings.
    ASSERT_TRUE(sibling->lastGraphics);
    // Far wider than the panel's 50, so the clip was dropped again after the panel's subtree.
    EXPECT_GT(sibling->lastGraphics->ClipWidth(), 1000);
}

// Overlays are drawn on top of everything below their priority: a container with an overlay
// threshold first draws the pending overlays below it, the rest come after the whole tree.
TEST_F(WidgetPaint, OverlaysAreDrawnLowestPriorityFirst) {
    struct Queue {
        const char* name;
        int priority;
    };
    std::map<std::string, LogWidget*> widgets;
    LogWidget* panel = Add("panel", 100, 100, 10, 10);
    widgets["a"] = Add("a", 0, 0, 10, 10);
    widgets["b"] = Add(*panel, "b", 5, 6, 10, 10);
    widgets["c"] = Add("c", 0, 0, 10, 10);
    widgets["d"] = Add("d", 0, 0, 10, 10);
    LogWidget* late = Add("late", 0, 0, 10, 10, 10);
    // Depth 10 puts this widget last in the tree. Its threshold of 4 makes the overlays with
    // priorities 1 and 3 come out before it is painted, and those with priority 5 after it.
    late->SetOverlayThreshold(4);
    // Two widgets share priority 5 and are expected in the order in which they were queued, a
    // before c.
    for (Queue queue : {Queue{"a", 5}, Queue{"b", 1}, Queue{"c", 5}, Queue{"d", 3}}) {
        LogWidget* widget = widgets[queue.name];
        // The queue entry is captured by value because the loop variable is gone by the time the
        // widget is painted.
        widget->onPaint = [this, widget, queue](Graphics&) { manager.QueueOverlay(widget, queue.priority); };
    }
    manager.QueueOverlay(widgets["a"], 0); // outside of drawing: ignored
    TakeLog();
    DrawFrame();
    EXPECT_EQ(TakeLog(), (Log{
                             "panel paint 100,100",
                             "b paint 105,106",
                             "a paint 0,0",
                             "c paint 0,0",
                             "d paint 0,0",
                             "b overlay-priority 1",
                             "b overlay 105,106",
                             "d overlay-priority 3",
                             "d overlay 0,0",
                             "late paint 0,0",
                             "a overlay-priority 5",
                             "a overlay 0,0",
                             "c overlay-priority 5",
                             "c overlay 0,0",
                         }));
    // This is the value for an empty queue, so nothing is left over for the next frame.
    EXPECT_EQ(manager.LowestPendingOverlay(), INT_MAX);
}

TEST_F(WidgetPaint, OverlayOfAWidgetRemovedWhileDrawingIsDropped) {
    LogWidget* a = Add("a", 0, 0, 10, 10);
    LogWidget* b = Add("b", 0, 0, 10, 10);
    a->onPaint = [this, a](Graphics&) {
        manager.QueueOverlay(a, 1);
        manager.QueueOverlay(a, 1); // once per priority
    };
    // b is painted after a, so a's overlay is already queued when a leaves the tree.
    b->onPaint = [a](Graphics&) { a->RemoveFromParent(); };
    TakeLog();
    DrawFrame();
    EXPECT_EQ(TakeLog(), (Log{"a paint 0,0", "b paint 0,0"}));
}

// Queues a further overlay from its own overlay drawing, and asks again for the one being drawn.
class ChainingWidget : public LogWidget {
public:
    using LogWidget::LogWidget;
    void DrawOverlay(Graphics& g, int priority) override {
        LogWidget::DrawOverlay(g, priority);
        Manager()->QueueOverlay(this, priority); // already queued this frame: ignored
        // Priority 3 is queued only from the priority 1 pass, so the widget gets exactly two
        // overlay calls per frame.
        if (priority == 1) {
            Manager()->QueueOverlay(this, 3);
        }
    }
};

TEST_F(WidgetPaint, OverlayQueuedFromAnOverlayIsDrawnInTheSameFrame) {
    LogWidget* a = Add("a", 0, 0, 10, 10);
    // Attached by hand because Add creates plain LogWidgets.
    auto* chain = new ChainingWidget("chain", &log);
    manager.AttachChild(chain);
    // Priority 2 is still pending when the chain widget draws at 1 and queues 3. The new entry
    // must be sorted in behind it, which gives the order 1, 2, 3.
    a->onPaint = [this, a](Graphics&) { manager.QueueOverlay(a, 2); };
    chain->onPaint = [this, chain](Graphics&) { manager.QueueOverlay(chain, 1); };
    TakeLog();
    DrawFrame();
    EXPECT_EQ(TakeLog(), (Log{"a paint 0,0", "chain paint 0,0", "chain overlay-priority 1",
                              "chain overlay 0,0", "a overlay-priority 2", "a overlay 0,0",
                              "chain overlay-priority 3", "chain overlay 0,0"}));
}

} // namespace
} // namespace zintra::test
