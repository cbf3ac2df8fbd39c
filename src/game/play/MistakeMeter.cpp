/*
 * Shows the allowed mistakes as marks and crosses them off as AddMark is called. The count and the
 * mark centres live in marks_; the constructor makes a child widget for each centre when the mark
 * image is found, and Paint draws squares at the same centres when it is not. Centres are local to
 * the meter, while SlotPoint and Explode add the meter's own position to work in its parent's
 * coordinates.
 */
#include "game/play/MistakeMeter.h"

#include "expr/ExpressionHost.h"
#include "gfx/Font.h"
#include "gfx/Graphics.h"
#include "gfx/Image.h"
#include "script/AnimationEnvironment.h"
#include "script/AnimationWidget.h"
#include "text/FontRegistry.h"

namespace glimmora {

MistakeMeter::MistakeMeter(zintra::AnimationEnvironment& environment, float x, float y, int width, int height,
                           int gridSize, int capacity, const std::string& platformTag)
    : zintra::DynamicWidget(x, y, nullptr, 1.0f), environment_(environment), marks_(capacity, width, height) {
    Resize(width, height);
    SetTitle(environment_.Host().Localize("mistakes_title"),
             zintra::FontRegistry::Global().Find("hud_title"));
    markImage_ = dynamic_cast<zintra::Image*>(
        environment_.Host().FindImage(MistakeMarks::ImageName(gridSize, platformTag)));
    // Without the image markWidgets_ stays empty; AddMark's bounds check and the plain marks in
    // Paint depend on that.
    if (markImage_ == nullptr) {
        return;
    }
    // A widget is placed by its corner, so half a cell comes off the centre: a 20 pixel wide cell
    // centred on 50 starts at 40.
    float halfWidth = static_cast<float>(markImage_->CellWidth()) / 2;
    float halfHeight = static_cast<float>(markImage_->CellHeight()) / 2;
    for (const MarkCentre& centre : marks_.Centres()) {
        // Widgets are added in the order of Centres, so an index from marks_ also finds the
        // matching widget.
        auto* mark = new zintra::DynamicWidget(centre.x - halfWidth, centre.y - halfHeight, markImage_, 1.0f);
        AttachChild(mark);
        markWidgets_.push_back(mark);
    }
}

void MistakeMeter::SetTitle(const std::string& title, zintra::Font* font) {
    title_ = title;
    titleFont_ = font;
}

void MistakeMeter::AddMark() {
    int index = marks_.AddMark();
    if (index >= 0 && index < static_cast<int>(markWidgets_.size())) {
        markWidgets_[index]->SetFrame(1);
    }
    Invalidate();
}

MarkCentre MistakeMeter::SlotPoint(int slot) const {
    MarkCentre point = marks_.SlotPoint(slot);
    return {point.x + X(), point.y + Y()};
}

zintra::Widget* MistakeMeter::Explode(zintra::AnimationListener* listener) {
    zintra::WidgetContainer* parent = Parent();
    if (parent == nullptr) {
        return nullptr;
    }
    auto* explosion = new zintra::AnimationWidget(environment_, "explosion", 0, 0, true);
    // The explosion sits at (0, 0) of the parent, so it needs the meter's centre in parent
    // coordinates: x 100 and width 60 give 130.
    explosion->Variables()["meter_x"] = zintra::Value::Real(X() + static_cast<float>(Width()) / 2);
    explosion->Variables()["meter_y"] = zintra::Value::Real(Y() + static_cast<float>(Height()) / 2);
    explosion->SetCreatorListener(listener);
    parent->AttachChild(explosion);
    return explosion;
}

void MistakeMeter::Paint(zintra::Graphics& g) {
    zintra::DynamicWidget::Paint(g);
    if (markImage_ == nullptr) {
        // Plain marks: a filled square per mistake still allowed, an outline once crossed off.
        int shown = marks_.Shown();
        const auto& centres = marks_.Centres();
        for (int i = 0; i < static_cast<int>(centres.size()); ++i) {
            float cx = centres[i].x;
            float cy = centres[i].y;
            // The first `shown` marks are the crossed ones; the light 10 pixel square inside the
            // 16 pixel one leaves a 3 pixel red border.
            g.SetColor(i < shown ? zintra::Color(200, 40, 40, 255) : zintra::Color(60, 160, 70, 255));
            g.FillRect(cx - 8, cy - 8, 16, 16);
            if (i < shown) {
                g.SetColor(zintra::Color(250, 240, 230, 255));
                g.FillRect(cx - 5, cy - 5, 10, 10);
            }
        }
    }
    if (titleFont_ != nullptr && !title_.empty()) {
        float w = titleFont_->StringWidth(title_);
        zintra::FRect clip{-100000, -100000, 200000, 200000};
        titleFont_->DrawString(g, static_cast<float>(Width()) / 2 - w / 2, 15 + titleFont_->Height() / 2,
                               title_, zintra::Color::White(), clip);
    }
}

} // namespace glimmora
