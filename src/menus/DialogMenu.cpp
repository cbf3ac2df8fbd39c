/*
 * Cross-fades a dialog with the menu behind it by animating two still pictures while the live
 * widgets are hidden. Attaching to the manager takes the pictures and starts the tweens, and
 * Update notices when they stop and shows the dialog itself. A close request runs the same
 * pictures backwards, and Update then calls Close. fade_ holds the stage; without a menu behind it
 * stays Plain and PopupMenu's intro and outro do the work. menuBehind_ is borrowed and is cleared
 * by the removal listener.
 */
#include "menus/DialogMenu.h"

#include "data/Constants.h"
#include "expr/ExpressionHost.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "menus/MenuEnvironment.h"
#include "widgets/WidgetFlags.h"
#include "widgets/WidgetManager.h"

namespace zintra {

namespace {

constexpr float kTicksPerSecond = 100.0f;

// Null when "Dialog" does not resolve to an Image; Menu::Setup then makes the dialog cover the
// screen.
Image* DialogImage(MenuEnvironment& environment) {
    return dynamic_cast<Image*>(environment.Host().FindImage("Dialog"));
}

} // namespace

DialogMenu::DialogMenu(MenuEnvironment& environment, Menu* menuBehind)
    : PopupMenu(environment, DialogImage(environment), true, true), menuBehind_(menuBehind),
      fade_(menuBehind ? FadeState::Shown : FadeState::Plain) {
    // The cross-fade replaces the popup's intro and outro, so those are turned off before the
    // dialog can be attached.
    if (menuBehind_) {
        SetAnimate(false);
        menuBehind_->AddRemovalListener(this);
    }
}

DialogMenu::~DialogMenu() {
    if (menuBehind_) {
        menuBehind_->RemoveRemovalListener(this);
    }
}

void DialogMenu::WidgetRemoved(Widget* widget) {
    if (widget == menuBehind_) {
        menuBehind_ = nullptr;
        return;
    }
    PopupMenu::WidgetRemoved(widget);
}

// Converts seconds to ticks: a constant of 0.5 gives 50 ticks.
float DialogMenu::FadeTicks() const {
    return Constants::LookupReal("dialog_fade_time") * kTicksPerSecond;
}

// Changes just the draw bit among the removed flags and passes the rest back, so a mouse bit taken
// for the fade survives.
void DialogMenu::SetDrawn(Widget* widget, bool drawn) {
    int remove = widget->FlagsToRemove();
    widget->SetFlagModifiers(widget->FlagsToAdd(),
                             drawn ? remove & ~kWidgetFlagDraw : remove | kWidgetFlagDraw);
    widget->Invalidate();
}

DynamicWidget* DialogMenu::Snapshot(Widget* source) {
    RenderDevice* device = Menus().Device();
    if (!device) {
        return nullptr;
    }
    ExpressionHost& host = Menus().Host();
    auto picture = std::make_unique<ImageSurface>(device, host.ScreenWidth(), host.ScreenHeight());
    picture->ClearRect(IRect{0, 0, picture->Width(), picture->Height()});
    {
        // The inner scope ends the Graphics before its surface is moved into the widget. The
        // translation paints the source where it stands on screen, so both pictures line up.
        Graphics g(picture.get());
        FPoint at = source->ScreenOrigin();
        g.Translate(at.x, at.y);
        FlagPair flags;
        source->PaintTree(flags, g);
    }
    auto* shot = new DynamicWidget(0.0f, 0.0f, nullptr, 1.0f);
    shot->AdoptImage(std::move(picture));
    // Hidden only after painting, since a source without its draw flag would be missing from the
    // picture.
    SetDrawn(source, false);
    return shot;
}

void DialogMenu::AttachedToManager(WidgetManager* manager) {
    PopupMenu::AttachedToManager(manager);
    // The base call may already have acted on an earlier close request; no fade starts then.
    if (fade_ != FadeState::Plain && menuBehind_ && !RemoveRequested()) {
        StartFadeIn();
    }
}

void DialogMenu::StartFadeIn() {
    SetFlagModifiers(FlagsToAdd(), FlagsToRemove() | kWidgetFlagMouse); // no mouse while fading
    if (WidgetManager* manager = Manager()) {
        manager->RefreshHover();
    }
    behindShot_ = Snapshot(menuBehind_);
    // Taken before any picture is attached to the dialog, so the dialog's picture cannot contain
    // the other one.
    dialogShot_ = Snapshot(this);
    if (!behindShot_ || !dialogShot_) {
        // Nothing to fade with: shown at once.
        delete behindShot_;
        delete dialogShot_;
        behindShot_ = dialogShot_ = nullptr;
        SetDrawn(menuBehind_, false);
        SetDrawn(this, true);
        SetFlagModifiers(FlagsToAdd(), FlagsToRemove() & ~kWidgetFlagMouse);
        fade_ = FadeState::Shown;
        return;
    }
    behindShot_->AttachChild(dialogShot_);
    // The snapshots draw although the dialog itself does not, the picture behind in a layer of
    // its own so the dialog's picture fades over it.
    behindShot_->SetFlagModifiers(kWidgetFlagLayered | kWidgetFlagDraw, 0);
    // The picture is screen-sized but a child of the dialog, so it is shifted back: a dialog at
    // (200, 150) puts it at (-200, -150).
    behindShot_->Move(-X(), -Y());
    AttachChild(behindShot_);
    float ticks = FadeTicks();
    behindShot_->TweenProperty("opacity", 0.0f, ticks, nullptr);
    dialogShot_->SetProperty("opacity", 0.0f);
    dialogShot_->TweenProperty("opacity", 1.0f, ticks, nullptr);
    fade_ = FadeState::FadingIn;
}

void DialogMenu::Update(float dt) {
    PopupMenu::Update(dt);
    if (fade_ == FadeState::FadingIn && behindShot_ && !behindShot_->IsChanging()) {
        // Hidden rather than deleted, because BeginClosing needs both pictures again.
        behindShot_->SetVisible(false);
        SetDrawn(this, true);
        SetFlagModifiers(FlagsToAdd(), FlagsToRemove() & ~kWidgetFlagMouse);
        fade_ = FadeState::Shown;
    } else if (fade_ == FadeState::FadingOut && dialogShot_ && !dialogShot_->IsChanging()) {
        if (menuBehind_) {
            SetDrawn(menuBehind_, true);
        }
        Close();
    }
}

void DialogMenu::BeginClosing() {
    if (fade_ == FadeState::Plain) {
        PopupMenu::BeginClosing();
        return;
    }
    if (fade_ == FadeState::FadingOut) {
        return;
    }
    // No pictures means there was no device or the dialog was not attached; the menu behind still
    // has to be drawn again before closing.
    if (!behindShot_ || !dialogShot_) {
        if (menuBehind_) {
            SetDrawn(menuBehind_, true);
        }
        Close();
        return;
    }
    behindShot_->SetVisible(true);
    float ticks = FadeTicks();
    behindShot_->TweenProperty("opacity", 1.0f, ticks, nullptr);
    dialogShot_->TweenProperty("opacity", 0.0f, ticks, nullptr);
    SetDrawn(this, false);
    fade_ = FadeState::FadingOut;
}

void DialogMenu::DoAction(const std::string& action, const std::string& parameter, int object) {
    if (action == "close") {
        RemoveFromParent();
        return;
    }
    PopupMenu::DoAction(action, parameter, object);
}

} // namespace zintra
