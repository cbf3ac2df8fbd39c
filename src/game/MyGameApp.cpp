#include "game/MyGameApp.h"

#include "game/MyTitleScreen.h"

namespace glimmora {

MyGameApp::MyGameApp() : GameApp("Glimmora 7", "v1.0", 1024, 768) {}

zintra::Widget* MyGameApp::CreateTitleScreen() {
    return new MyTitleScreen(*this);
}

void MyGameApp::TitleFinished() {}

} // namespace glimmora
