/*
 * Runs a menu's life from opening through activation and suspension to closing. Attaching enters
 * it in the environment's open list and asks for the keyboard focus; gaining the focus makes it
 * the active menu and deactivates the previous one. ApplyState then turns activity and pause into
 * the mouse flag and the state of the sound loops. A close request goes through BeginClosing,
 * which a subclass may delay, while Close goes to the dialog registry, whose detach comes back
 * through RemoveFromParent. The open list and the active menu live in MenuEnvironment and are
 * shared by its menus.
 */
#include "menus/Menu.h"

#include "audio/SoundPlayer.h"
#include "expr/ExpressionHost.h"
#include "gfx/Graphics.h"
#include "gfx/ImageSurface.h"
#include "gfx/RenderDevice.h"
#include "menus/MenuEnvironment.h"
#include "widgets/WidgetFlags.h"
#include "widgets/WidgetHost.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <set>

namespace zintra {

namespace {

constexpr size_t kTypedCodeLength = 8;
constexpr int kLayeredDepth = 2;

} // namespace

Menu::Menu(MenuEnvironment& environment, Image* image, bool layered, bool centred)
    : AnimationWidget(environment, 0.0f, 0.0f, image, 1.0f), menus_(environment) {
    Setup(image, layered, centred);
}

Menu::Menu(MenuEnvironment& environment, const std::string& definition)
    : AnimationWidget(environment, 0.0f, 0.0f, nullptr, 1.0f), menus_(environment) {
    // Setup gives the menu its screen size before the definition starts to play.
    Setup(nullptr, false, false);
    Play(definition);
}

// Clears the environment's raw pointers to this menu. The closing list matters too: a menu can be
// deleted between CloseAllMenusBegin and CloseAllMenusEnd.
Menu::~Menu() {
    std::erase(menus_.openMenus_, this);
    std::erase(menus_.closing_, this);
    if (menus_.activeMenu_ == this) {
        menus_.activeMenu_ = nullptr;
    }
}

void Menu::Setup(Image* image, bool layered, bool centred) {
    if (layered) {
        SetOverlayThreshold(kLayeredDepth);
        SetDepth(kLayeredDepth);
    }
    ExpressionHost& host = menus_.Host();
    if (image) {
        if (centred) {
            // Half the screen minus half the menu: on a screen 800 wide, a menu 300 wide goes to
            // 400 - 150 = 250.
            Move(static_cast<float>(host.ScreenWidth() / 2 - Width() / 2),
                 static_cast<float>(host.ScreenHeight() / 2 - Height() / 2));
        }
    } else {
        SetRect(0.0f, 0.0f, host.ScreenWidth(), host.ScreenHeight());
    }
    SetSuspensionOwner(this);
    SetMouseVisible(true);
    menus_.SetPointerCursor();
}

void Menu::Show(Menu* menu) {
    if (!menu) {
        return;
    }
    MenuEnvironment& menus = menu->menus_;
    if (menu->useTransition_) {
        // When no transition is made, the menu opens directly below. With one, the menu must not
        // be added here as well, since the transition does that.
        if (Menu* transition = menu->CreateScreenTransition()) {
            menus.AddDialog(transition); // the transition opens the menu under itself
            return;
        }
    }
    menus.AddDialog(menu);
}

Menu* Menu::CreateScreenTransition() {
    return menus_.CreateScreenTransition(this);
}

void Menu::SetActive(bool active) {
    active_ = active;
    ApplyState();
}

bool Menu::SetPauseWhenInactive(bool on) {
    bool previous = pauseWhenInactive_;
    pauseWhenInactive_ = on;
    ApplyState();
    return previous;
}

// A screen-saver pause suspends an attached menu whatever its own state. Otherwise an explicit
// pause is enough, while inactivity counts only for an attached menu that pauses when inactive and
// is not in a preview.
bool Menu::IsSuspended() const {
    const WidgetManager* manager = Manager();
    if (manager && manager->Host().ScreenSaverPauseCount() > 0) {
        return true;
    }
    return paused_ || (pauseWhenInactive_ && manager && !active_ && !menus_.IsScreenSaverPreview());
}

// Can be called repeatedly: mouseBitTaken_ and loopsPaused_ record what this method itself
// suspended, and resuming undoes just that. If the mouse bit was already removed by other code,
// such as a dialog's fade, it is not recorded and so not given back here.
void Menu::ApplyState() {
    int add = FlagsToAdd();
    int remove = FlagsToRemove();
    if (IsSuspended()) {
        if (mouseBitTaken_ == 0 && (remove & kWidgetFlagMouse) == 0) {
            mouseBitTaken_ = kWidgetFlagMouse;
            SetFlagModifiers(add, remove | kWidgetFlagMouse);
        }
        if (!loopsPaused_ && !soundLoops_.empty()) {
            loopsPaused_ = true;
            PauseSoundLoops(true);
        }
        return;
    }
    if (mouseBitTaken_ != 0) {
        SetFlagModifiers(add, remove & ~mouseBitTaken_);
        mouseBitTaken_ = 0;
    }
    if (loopsPaused_) {
        loopsPaused_ = false;
        PauseSoundLoops(false);
    }
}

// The player gets the ids alone; the counts matter for stopping loops, not for pausing them.
void Menu::PauseSoundLoops(bool paused) {
    SoundPlayer* player = menus_.Sounds();
    if (!player) {
        return;
    }
    std::set<int> ids;
    for (const auto& [id, count] : soundLoops_) {
        ids.insert(id);
    }
    player->SetLoopsPaused(paused, ids);
}

Widget* Menu::AddButton(float x, float y, const std::string& templateName, const std::string& label,
                        bool translate) {
    Widget* button = menus_.CreateButton(x, y, templateName, label, translate);
    if (button) {
        AttachChild(button);
    }
    return button;
}

Widget* Menu::AddMenuButton(float x, float y, const std::string& label) {
    Widget* button = menus_.CreateMenuButton(x, y, label);
    if (button) {
        AttachChild(button);
    }
    return button;
}

void Menu::StartSoundLoop(int soundId, float fadeStep) {
    // Counted even without a player, so that later stops stay balanced with the starts.
    soundLoops_[soundId] += 1;
    if (SoundPlayer* player = menus_.Sounds()) {
        player->StartLoop(soundId, fadeStep);
    }
}

void Menu::StopSoundLoop(int soundId, float fadeStep) {
    auto found = soundLoops_.find(soundId);
    if (found == soundLoops_.end()) {
        return; // not a loop of this menu's
    }
    // Two starts and one stop leave a count of 1, and the entry goes with the second stop.
    if (--found->second <= 0) {
        soundLoops_.erase(found);
    }
    if (SoundPlayer* player = menus_.Sounds()) {
        player->StopLoop(soundId, fadeStep);
    }
}

void Menu::StopAllSoundLoops(float fadeStep) {
    // The counts are taken out first, so the menu holds no loops while the player is called. A
    // sound started three times is stopped three times.
    std::map<int, int> loops = std::move(soundLoops_);
    soundLoops_.clear();
    SoundPlayer* player = menus_.Sounds();
    for (const auto& [id, count] : loops) {
        for (int i = 0; player && i < count; ++i) {
            player->StopLoop(id, fadeStep);
        }
    }
}

int Menu::SoundLoopCount(int soundId) const {
    auto found = soundLoops_.find(soundId);
    return found == soundLoops_.end() ? 0 : found->second;
}

// Drops the previous picture first, so without a device none is left. Asking for the tree when
// there is no root falls back to the device's copy.
void Menu::FreezeScreen(bool renderTree) {
    frozenScreen_.reset();
    RenderDevice* device = menus_.Device();
    if (!device) {
        return;
    }
    // An attached menu paints from its manager; one that is not yet attached, like a Transition
    // under construction, uses the screen root.
    WidgetContainer* root = Manager() ? static_cast<WidgetContainer*>(Manager()) : menus_.ScreenRoot();
    if (!renderTree || !root) {
        frozenScreen_ = device->CopyDrawBuffer();
        return;
    }
    frozenScreen_ = std::make_unique<ImageSurface>(device, Width(), Height());
    frozenScreen_->ClearRect(IRect{0, 0, Width(), Height()});
    Graphics g(frozenScreen_.get());
    FlagPair flags;
    root->PaintTree(flags, g);
}

void Menu::Close() {
    // The request outlives this call: if the menu is attached later, AttachedToManager sees it and
    // closes the menu.
    removeRequested_ = true;
    closing_ = true;
    // The registry detaches and deletes a registered menu (the deletion waits for the frame's
    // end); an unregistered one keeps only the request.
    menus_.RemoveDialog(this);
    // This write needs the object to be alive still, so RemoveDialog must not delete the menu
    // before it returns.
    closing_ = false;
}

// Has two roles: called by the registry inside Close it really detaches, and called at other times
// it records a request and leaves the rest to BeginClosing.
void Menu::RemoveFromParent() {
    if (closing_) {
        Widget::RemoveFromParent();
        return;
    }
    removeRequested_ = true;
    BeginClosing();
}

void Menu::AttachedToManager(WidgetManager* manager) {
    menus_.openMenus_.push_back(this);
    AnimationWidget::AttachedToManager(manager);
    // Removal was asked for before the menu was attached, so it closes now and does not take the
    // focus.
    if (removeRequested_) {
        RemoveFromParent();
    } else {
        manager->SetKeyboardFocus(this);
    }
}

void Menu::DetachedFromManager(WidgetManager* manager) {
    StopAllSoundLoops(0.0f);
    AnimationWidget::DetachedFromManager(manager);
    // Erased before the focus is passed on, so back() is the most recently attached of the
    // remaining menus. With A, B and C open and C active, closing C focuses B. Closing an inactive
    // menu leaves the focus alone.
    std::erase(menus_.openMenus_, this);
    if (menus_.activeMenu_ == this) {
        menus_.activeMenu_ = nullptr;
        active_ = false;
        if (!menus_.openMenus_.empty()) {
            manager->SetKeyboardFocus(menus_.openMenus_.back());
        }
    }
}

void Menu::OnFocusGained() {
    AnimationWidget::OnFocusGained();
    Menu* previous = menus_.activeMenu_;
    if (previous == this) {
        return;
    }
    // Set before either SetActive call, so an override already sees the new active menu.
    menus_.activeMenu_ = this;
    if (previous) {
        previous->SetActive(false);
    }
    SetActive(true);
}

void Menu::OnPress(int x, int y, int code) {
    AnimationWidget::OnPress(x, y, code);
    // Focusing leads to OnFocusGained, which makes this the active menu; the press then also ends
    // an explicit pause.
    if (IsSuspended() || !active_) {
        if (WidgetManager* manager = Manager()) {
            manager->SetKeyboardFocus(this);
        }
    }
    paused_ = false;
    ApplyState();
}

void Menu::OnCharTyped(unsigned char character) {
    AnimationWidget::OnCharTyped(character);
    typedCode_.push_back(static_cast<char>(character));
    // Keeps a sliding window: after "abcdefghi" the code is "bcdefghi". The check therefore runs
    // at the eighth character and again at each one after it.
    if (typedCode_.size() > kTypedCodeLength) {
        typedCode_.erase(0, typedCode_.size() - kTypedCodeLength);
    }
    if (typedCode_.size() == kTypedCodeLength) {
        menus_.CheckDeveloperCode(typedCode_);
    }
}

} // namespace zintra
