#include "menus/ConfirmMenu.h"
#include "menus/MenuEnvironment.h"
#include "menus/PopupMenu.h"
#include "menus/Transition.h"
#include "support/AnimationTestSupport.h"
#include "widgets/WidgetFlags.h"

#include <set>

namespace zintra::test {
namespace {

// The application's side for menus: a dialog registry on the manager, typed codes and prints.
class TestMenus : public MenuEnvironment {
public:
    // Only a reference to the manager is kept, so the manager has to outlive this object; the
    // fixture's member order sees to that.
    TestMenus(ExpressionHost& host, AnimationTable& table, WidgetManager& manager)
        : MenuEnvironment(host, table), manager_(manager) {}

    void AddDialog(Widget* widget) override {
        dialogs.insert(widget);
        manager_.AttachChild(widget);
    }
    // The set decides: a widget that was not added, or was already taken out, returns false and is
    // left untouched. Erasing comes first, so a nested call for the same widget during its removal
    // finds nothing and stops there.
    bool RemoveDialog(Widget* widget) override {
        if (dialogs.erase(widget) == 0) {
            return false;
        }
        // Has to be set before the removal, so that the widget is already marked for deletion when
        // it leaves its parent.
        widget->SetDeleteWhenRemoved(true);
        widget->RemoveFromParent();
        return true;
    }
    void CheckDeveloperCode(const std::string& code) override { codes.push_back(code); }
    void Print(const std::string& message) override { printed.push_back(message); }
    WidgetContainer* ScreenRoot() override { return &manager_; }

    std::set<Widget*> dialogs;
    std::vector<std::string> codes;
    std::vector<std::string> printed;

private:
    WidgetManager& manager_;
};

class MenuFixture : public ::testing::Test {
protected:
    MenuFixture() { manager.SetArea({0, 0, 800, 600}, {0, 0, 800, 600}); }
    // Closes what a test left open while the manager, the hosts and the table still exist. The
    // pending deletes come second, since closing is what queues the menus.
    ~MenuFixture() override {
        menus.CloseAllMenus();
        host.ProcessPendingDeletes();
    }

    // Adds the root element, writes the file and loads the table from it, so a test gives only its
    // animation elements. It has to run before the menu that uses a script is created. A failed
    // load is fatal for this helper alone; the test goes on with the failure recorded.
    void Define(const std::string& definitions) {
        TempFolder::Write("properties/animations.xml", "<animations>" + definitions + "</animations>");
        AnimationStats stats(table, false);
        ASSERT_TRUE(stats.LoadAll());
    }
    // One round is a whole tick, then a fraction step of one full tick, then the deletions.
    // Deleting last means that no widget disappears while the manager is still walking through its
    // update.
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) {
            manager.TickFrame();
            manager.TickFractionFrame(1.0f);
            host.ProcessPendingDeletes();
        }
    }
    // Prints since the last call.
    Lines Printed() { return std::exchange(menus.printed, {}); }
    // Looks up the pointer's value without following it, so it may be asked about a menu that has
    // already been deleted.
    bool IsOpen(Menu* menu) const { return menus.dialogs.contains(menu); }

    // The order matters: the table comes before the script host that refers to it, the host before
    // the manager, and the menus last because they use all of these. Destruction runs the other
    // way round.
    TempFolder folder;
    AnimationTable table;
    ScriptHost scriptHost{table};
    FakeHost host;
    WidgetManager manager{host};
    TestMenus menus{scriptHost, table, manager};
};

constexpr const char* kTickingScreen =
    R"s(<animation name="screen"><loop><print message="screen"/><wait-for time="1"/></loop></animation>)s";

TEST_F(MenuFixture, APopupSuspendsTheScreenUntilItCloses) {
    Define(std::string(kTickingScreen) +
           R"s(<animation name="popup_outro"><wait-for time="3"/></animation>)s");
    auto* screen = new Menu(menus, "screen");
    Menu::Show(screen);
    EXPECT_EQ(menus.ActiveMenu(), screen);
    Ticks(2);
    // One print when the screen opens and one after each of the two ticks, as the loop prints and
    // then waits 1: three in all.
    EXPECT_EQ(Printed().size(), 3u);

    auto* popup = new PopupMenu(menus, nullptr, true, true);
    popup->SetWithBackground(false);
    Menu::Show(popup);
    EXPECT_EQ(menus.ActiveMenu(), popup);
    EXPECT_FALSE(screen->IsActive());
    EXPECT_TRUE(screen->IsSuspended());
    EXPECT_NE(screen->FlagsToRemove() & kWidgetFlagMouse, 0) << "no mouse while inactive";
    Ticks(3);
    EXPECT_TRUE(Printed().empty()) << "the screen's script stands still";

    // Closing twice while the outro plays closes once, when it is done.
    popup->RemoveFromParent();
    popup->RemoveFromParent();
    Ticks(2);
    EXPECT_TRUE(IsOpen(popup));
    // The outro waits 3 ticks, so the popup is still there after 2 and gone after 2 + 3 = 5.
    Ticks(3);
    EXPECT_FALSE(IsOpen(popup));
    EXPECT_EQ(menus.OpenMenus(), std::vector<Menu*>{screen});
    EXPECT_EQ(menus.ActiveMenu(), screen) << "the last open menu becomes active again";
    EXPECT_EQ(screen->FlagsToRemove() & kWidgetFlagMouse, 0) << "the mouse is given back";
    Ticks(1);
    EXPECT_FALSE(Printed().empty()) << "the script goes on";
}

TEST_F(MenuFixture, ClickingAnInactiveMenuActivatesIt) {
    // The two menus don't overlap: this one covers x from 0 to 100 and the other from 200 to 300.
    // The click at 50, 50 therefore lands on the left one although the right one is active.
    auto* left = new Menu(menus, nullptr, false, false);
    left->SetRect(0, 0, 100, 100);
    auto* right = new Menu(menus, nullptr, false, false);
    right->SetRect(200, 0, 100, 100);
    left->SetPauseWhenInactive(false); // keeps the mouse while inactive
    Menu::Show(left);
    Menu::Show(right);
    ASSERT_EQ(menus.ActiveMenu(), right);
    manager.PointerMoved(50, 50);
    manager.ButtonPressed(kMouseLeft, 50, 50);
    manager.ButtonReleased(kMouseLeft, 50, 50);
    EXPECT_EQ(menus.ActiveMenu(), left);
    EXPECT_TRUE(left->IsActive());
    EXPECT_FALSE(right->IsActive());
}

TEST_F(MenuFixture, ADialogHidesTheMenuBehindItUntilItCloses) {
    auto* screen = new Menu(menus, nullptr, false, false);
    Menu::Show(screen);
    auto* dialog = new DialogMenu(menus, screen);
    EXPECT_FALSE(dialog->Animates()) << "a dialog over a menu fades instead";
    Menu::Show(dialog);
    EXPECT_NE(screen->FlagsToRemove() & kWidgetFlagDraw, 0);
    dialog->DoAction("close", "", 0);
    // No tick runs between the close action and the checks, so the dialog has to leave at once and
    // not after an animation.
    host.ProcessPendingDeletes();
    EXPECT_FALSE(IsOpen(dialog));
    EXPECT_EQ(screen->FlagsToRemove() & kWidgetFlagDraw, 0) << "drawn again";
}

TEST_F(MenuFixture, ConfirmAndNoticeDialogsRunTheirScripts) {
    Define(
        R"s(<animation name="confirm_menu"><print message="title"/><print message="text"/><print message="ok_text"/>
        <print message="cancel_text"/></animation>
        <animation name="notice_menu"><print message="text_font"/></animation>)s");
    // Counts the call and passes it on to the base class, so the dialog's normal handling still
    // takes place.
    struct Counting : ConfirmMenu {
        using ConfirmMenu::ConfirmMenu;
        void Confirmed() override {
            ++count;
            ConfirmMenu::Confirmed();
        }
        int count = 0;
    };
    auto* confirm = new Counting(menus, "Quit?", "Really?", "Yes", "No", nullptr);
    Menu::Show(confirm);
    // The messages in the script are variable names, and the prints show the constructor's texts
    // in their place. They come right after Show, so the variables must be set before the script
    // starts.
    EXPECT_EQ(Printed(), (Lines{"Quit?", "Really?", "Yes", "No"}));
    confirm->DoAction("ok", "", 0);
    // Reading the counter is fine because no pending deletes have been processed since the action,
    // so the object still exists even if confirming closed it.
    EXPECT_EQ(confirm->count, 1);

    auto* notice = new NoticeMenu(menus, "saved", nullptr, "menu", 5);
    Menu::Show(notice);
    EXPECT_EQ(Printed(), (Lines{"menu"}));
    EXPECT_TRUE(notice->Variables().contains("title"));
    EXPECT_TRUE(notice->Variables().contains("text"));
    EXPECT_EQ(notice->Depth(), 5);
}

TEST_F(MenuFixture, ATransitionOpensItsMenuAndLeavesWhenItsScriptEnds) {
    // menu.id prints the name of the menu being opened, which is why that name is set before the
    // transition is created.
    Define(R"s(<animation name="transition"><print message="menu.id"/><wait-for time="2"/></animation>)s");
    auto* next = new Menu(menus, nullptr, false, false);
    next->SetWidgetName("next");
    auto* transition = new Transition(menus, "transition", next, false);
    Menu::Show(transition);
    // The test never shows this menu itself; showing the transition opened it.
    EXPECT_TRUE(IsOpen(next));
    EXPECT_EQ(Printed(), (Lines{"next"}));
    EXPECT_EQ(transition->Depth(), Transition::kTransitionLayer);
    Ticks(3);
    EXPECT_FALSE(IsOpen(transition));
    EXPECT_EQ(menus.ActiveMenu(), next);
}

TEST_F(MenuFixture, TypedCodesAndSoundLoopsAreKeptPerMenu) {
    auto* menu = new Menu(menus, nullptr, false, false);
    Menu::Show(menu);
    // The cast keeps a character above 127 from turning into a negative code on platforms where
    // char is signed.
    for (char c : std::string("xxGLIMMORA")) {
        manager.CharTyped(static_cast<unsigned char>(c));
    }
    // Ten characters are typed and the last eight are reported once there are eight, so the 8th,
    // 9th and 10th each give one report.
    EXPECT_EQ(menus.codes, (Lines{"xxGLIMMO", "xGLIMMOR", "GLIMMORA"}));

    menu->StartSoundLoop(7, 0.0f);
    menu->StartSoundLoop(7, 0.0f);
    menu->StopSoundLoop(7, 0.0f);
    menu->StopSoundLoop(9, 0.0f); // never started here
    // Two starts and one stop leave 1, and stopping the unknown loop 9 changes nothing.
    EXPECT_EQ(menu->SoundLoopCount(7), 1);
    menu->StopAllSoundLoops(0.0f);
    EXPECT_EQ(menu->SoundLoopCount(7), 0);
}

TEST_F(MenuFixture, AMenuAskedToCloseBeforeItOpensClosesAsItOpens) {
    auto* menu = new Menu(menus, nullptr, false, false);
    menu->RemoveFromParent(); // not registered yet: only remembered
    Menu::Show(menu);
    // The menu closed while it was being shown, so only its deletion is left to be done; after
    // this line just the pointer may be compared.
    host.ProcessPendingDeletes();
    EXPECT_FALSE(IsOpen(menu));
    EXPECT_TRUE(menus.OpenMenus().empty());
}

} // namespace
} // namespace zintra::test
