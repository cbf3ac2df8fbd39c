#pragma once

#include "menus/Menu.h"

namespace zintra {

// A menu that animates in and out ("popup_intro", "popup_outro", scripts that get the popup as
// "menu") over a background animation of its own ("popup_background_intro" and
// "popup_background_outro") placed just behind it.
class PopupMenu : public Menu {
public:
    PopupMenu(MenuEnvironment& environment, Image* image, bool layered, bool centred);

    const char* ClassName() const override { return "PopupMenu"; }

    void SetAnimate(bool on) { animate_ = on; }
    bool Animates() const { return animate_; }
    void SetWithBackground(bool on) { withBackground_ = on; }
    AnimationWidget* Outro() const { return outro_; }
    AnimationWidget* Background() const { return background_; }

    void AttachedToManager(WidgetManager* manager) override;
    void DetachedFromParent(WidgetContainer* parent) override;
    void AnimationDone(int id) override;
    // Closes once the outro has gone.
    void Update(float dt) override;

protected:
    // Plays the outro and closes when it is done; at once when there is nothing to play.
    void BeginClosing() override;

private:
    bool animate_ = true;
    bool withBackground_ = true;
    // Both report to the popup when they leave the tree, which is when they are forgotten.
    AnimationWidget* outro_ = nullptr;
    AnimationWidget* background_ = nullptr;
    // The outro is done. The popup closes in its next update: closing inside the outro's own
    // removal would pull the tree from under the outro.
    bool outroDone_ = false;
};

} // namespace zintra
