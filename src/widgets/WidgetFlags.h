#pragma once

namespace zintra {

// Bits of a widget's effective flags. A traversal starts from the manager's default flags and each
// container narrows or widens them for its subtree with its flags to add and flags to remove.
constexpr int kWidgetFlagUpdate = 1;
constexpr int kWidgetFlagDraw = 2;
constexpr int kWidgetFlagMouse = 4;    // may be hit by the mouse
constexpr int kWidgetFlagKeyboard = 8; // may keep the keyboard focus
constexpr int kWidgetFlagBatched = 16; // drawing context in batched mode
constexpr int kWidgetFlagDepthOffset = 32;
constexpr int kWidgetFlagLayered = 64;  // subtree drawn into an off-screen layer
constexpr int kDefaultWidgetFlags = 47; // update | draw | mouse | keyboard | depth offset

// The flags a traversal carries: the normal set, the set for widgets lying below the base modal
// widget, and which of the two applies to the widget being visited. The selector is shared by the
// whole traversal: once the base modal widget is reached, everything after it in tree order is
// above the modal and uses the normal set.
struct FlagPair {
    int normal = kDefaultWidgetFlags;
    int belowModal = kDefaultWidgetFlags;
    bool useBelowModal = false;

    int Selected() const { return useBelowModal ? belowModal : normal; }
    void Apply(int add, int remove) {
        normal = (normal | add) & ~remove;
        belowModal = (belowModal | add) & ~remove;
    }
};

// Mouse codes on the manager's entry points and in Widget::OnPress / OnRelease.
constexpr int kMouseLeft = 1;
constexpr int kMouseLeftDouble = 2;
constexpr int kMouseRight = -1;
constexpr int kMouseRightDouble = -2;
constexpr int kMouseMiddle = 0;

// Button numbers of Widget::OnButtonPressed / OnButtonReleased.
constexpr int kButtonLeft = 0;
constexpr int kButtonRight = 1;
constexpr int kButtonMiddle = 2;

// Virtual-key codes the tree itself looks at.
constexpr int kKeyTab = 9;
constexpr int kKeyShift = 16;

} // namespace zintra
