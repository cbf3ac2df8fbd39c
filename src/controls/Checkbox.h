#pragma once

#include "animation/DynamicWidget.h"

namespace zintra {

class AnimationEnvironment;
class CheckboxListener;
class Graphics;

// A check box drawn with one of six images: unchecked or checked, each with a hovered and a
// disabled look (either may be missing, then the plain one shows). Any mouse button toggles it and
// tells the listener. Sized to the unchecked image.
class Checkbox : public DynamicWidget {
public:
    // The images are borrowed from the asset registry; environment and listener must outlive it.
    Checkbox(AnimationEnvironment& environment, Image* unchecked, Image* uncheckedHovered, Image* checked,
             Image* checkedHovered, CheckboxListener& listener);

    const char* ClassName() const override { return "Checkbox"; }

    bool IsChecked() const { return checked_; }
    void SetChecked(bool checked, bool notify);
    void SetDisabledImages(Image* unchecked, Image* checked);
    void SetPlaySounds(bool on) { playSounds_ = on; }
    void SetSounds(int hoverSound, int pressSound) { hoverSound_ = hoverSound, pressSound_ = pressSound; }
    // The image the box shows now.
    Image* ShownImage() const;

    void OnPress(int x, int y, int code) override;
    void OnPointerEntered() override;
    void OnPointerLeft() override;
    void Paint(Graphics& g) override;

private:
    AnimationEnvironment& environment_;
    CheckboxListener& listener_;
    bool checked_ = false;
    bool playSounds_ = true;
    int hoverSound_;
    int pressSound_;
    // Indexed [checked][0 plain, 1 hovered, 2 disabled].
    Image* images_[2][3];
};

// Draws frame 0 of an image with its top-left corner at (x, y); the small controls and text images
// draw their pieces with it. Nothing happens without an image.
void DrawImageFrame(Graphics& g, Image* image, float x, float y);
// Frame 0 stretched over the rectangle.
void DrawImageStretched(Graphics& g, Image* image, float x, float y, float width, float height);

} // namespace zintra
