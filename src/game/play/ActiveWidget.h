#pragma once

#include "controls/ButtonWidget.h"

namespace glimmora {

// A clickable picture of the puzzle selection: a button that shows its whole image (not one cell
// per state), anchored by an alignment, remembering the place it was put so it can return there,
// and optionally brought to the front of its siblings when pressed. The thumbnails build on it.
class ActiveWidget : public zintra::ButtonWidget {
public:
    // At (x, y) with the registered image `imageName` and an empty label; `alignment` -1 puts the
    // left edge at x, 0 the centre, 1 the right edge. Positions are kept whole.
    ActiveWidget(zintra::AnimationEnvironment& environment, float x, float y, const std::string& imageName,
                 int alignment);

    const char* ClassName() const override { return "ActiveWidget"; }

    void SetRaiseOnPress(bool on) { raiseOnPress_ = on; }
    bool RaisesOnPress() const { return raiseOnPress_; }
    float HomeX() const { return homeX_; }
    float HomeY() const { return homeY_; }
    // Makes the current position the one RestorePosition returns to.
    void SetHome(float x, float y);
    void RestorePosition();

    void OnPress(int x, int y, int code) override;
    void Paint(zintra::Graphics& g) override;

private:
    bool raiseOnPress_ = false;
    float homeX_ = 0;
    float homeY_ = 0;
};

} // namespace glimmora
