#pragma once

#include "menus/Menu.h"

namespace glimmora {

class MyGameApp;

// The traveller's first letter, when a player enters the story for the first time. Its "ok"
// marks the introduction set introduced and goes on to the tutorial question, or to the
// introduction set for a player who has had the tutorial.
class StoryIntroMenu : public zintra::Menu {
public:
    explicit StoryIntroMenu(MyGameApp& app);

    const char* ClassName() const override { return "StoryIntroMenu"; }
    void DoAction(const std::string& action, const std::string& parameter, int object) override;

private:
    MyGameApp& app_;
};

// The last letter, after the last country: its "ok" leads to the credits.
class StoryFinalMenu : public zintra::Menu {
public:
    explicit StoryFinalMenu(MyGameApp& app);

    const char* ClassName() const override { return "StoryFinalMenu"; }
    void DoAction(const std::string& action, const std::string& parameter, int object) override;

private:
    MyGameApp& app_;
};

} // namespace glimmora
