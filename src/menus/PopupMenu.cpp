/*
 * Surrounds a popup's opening and closing with scripted animations. Attaching adds an intro on the
 * popup and a background beside it in the parent; a close request attaches an outro and waits. The
 * outro's AnimationDone sets a flag, and the next Update does the real Close.
 */
#include "menus/PopupMenu.h"

#include "script/OverlayAnimation.h"
#include "widgets/WidgetFlags.h"

namespace zintra {

PopupMenu::PopupMenu(MenuEnvironment& environment, Image* image, bool layered, bool centred)
    : Menu(environment, image, layered, centred) {
    SetCheckPixels(false);
}

void PopupMenu::AttachedToManager(WidgetManager* manager) {
    Menu::AttachedToManager(manager);
    if (RemoveRequested()) {
        return;
    }
    if (animate_) {
        auto* intro = new OverlayAnimation(Environment(), "popup_intro");
        intro->Variables()["menu"] = Value::Widget(static_cast<ExtendedPropertyInterface*>(this));
        AttachChild(intro);
    }
    WidgetContainer* parent = Parent();
    if (withBackground_ && parent) {
        // A sibling at the popup's depth, not a child, so it does not leave with the popup;
        // DetachedFromParent removes it. As creator listener the popup hears through AnimationDone
        // when it is done.
        auto* background = new AnimationWidget(Environment(), "popup_background_intro", 0.0f, 0.0f, false);
        background->Variables()["do_popup"] = Value::Bool(animate_);
        background->SetDepth(Depth());
        background->SetCreatorListener(this);
        background_ = background;
        parent->AttachChild(background);
        parent->PutBehind(background, this);
    }
}

void PopupMenu::BeginClosing() {
    if (outro_ || outroDone_) {
        return; // already on its way out: it closes once, when the outro is done
    }
    // An outro needs a drawn popup and a manager to run it; without them the popup closes at once.
    if (!animate_ || !IsVisible() || (FlagsToRemove() & kWidgetFlagDraw) != 0 || !Manager()) {
        Close();
        return;
    }
    SetPauseWhenInactive(false); // the exit plays even while another menu is active
    auto* outro = new OverlayAnimation(Environment(), "popup_outro");
    outro->Variables()["menu"] = Value::Widget(static_cast<ExtendedPropertyInterface*>(this));
    // Remembered before attaching, so AnimationDone can match its id from the start.
    outro_ = outro;
    AttachChild(outro);
    if (background_) {
        background_->Play("popup_background_outro");
    }
}

void PopupMenu::AnimationDone(int id) {
    if (outro_ && id == outro_->Id()) {
        outro_ = nullptr;
        outroDone_ = true;
        Menu::AnimationDone(id);
        return;
    }
    if (background_ && id == background_->Id()) {
        background_ = nullptr;
    }
    Menu::AnimationDone(id);
}

void PopupMenu::Update(float dt) {
    Menu::Update(dt);
    if (outroDone_) {
        // Cleared before Close, so the popup closes once for each finished outro.
        outroDone_ = false;
        Close();
    }
}

void PopupMenu::DetachedFromParent(WidgetContainer* parent) {
    if (background_ && parent && parent->HasChild(background_)) {
        AnimationWidget* background = background_;
        // Forgotten before it is removed, so a report caused by the removal no longer matches a
        // background here.
        background_ = nullptr;
        background->RemoveFromParent();
    }
    Menu::DetachedFromParent(parent); // may delete this popup
}

} // namespace zintra
