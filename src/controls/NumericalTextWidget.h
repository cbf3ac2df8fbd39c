#pragma once

#include "animation/DynamicWidget.h"

#include <string>

namespace zintra {

class AnimationEnvironment;
class Font;

// A number that counts toward a live int (a score, a time) one step every few ticks, with a tick
// sound for each step up or down. Far targets are reached in bigger steps: the step grows tenfold
// while the distance is a hundred steps or more. Its height is the font's line height; the text
// is drawn from the widget's origin with the justification (0 centres it on the origin, 1 ends it
// there).
class NumericalTextWidget : public DynamicWidget {
public:
    // target is a property reference; the format holds one int conversion ("%d", "%05d", "x%d"):
    // any other pattern is shown as "%d". A step <= 0 jumps to the target; delay is in ticks.
    NumericalTextWidget(AnimationEnvironment& environment, float x, float y, int target, int justification,
                        const std::string& fontName, const std::string& format, int step, int delay);

    const char* ClassName() const override { return "NumericalTextWidget"; }
    std::string Text() const override { return text_; }

    int DisplayedValue() const { return displayed_; }
    // Shows a value at once; the counting goes on from there.
    void SetDisplayedValue(int value);
    // Sound ids played for steps up and down; -1 plays nothing.
    void SetSounds(int upSound, int downSound) { upSound_ = upSound, downSound_ = downSound; }
    bool IsCounting() const { return changing_; }

    void Tick() override;
    void Paint(Graphics& g) override;

private:
    void Step();
    std::string Format(int value) const;

    AnimationEnvironment& environment_;
    int upSound_ = -1;
    int downSound_ = -1;
    std::string format_;
    Font* font_;
    int justification_;
    int target_;
    int displayed_ = 0;
    int step_;
    int delay_;
    std::string text_;
    bool changing_ = false;
    int tickCounter_ = 0;
};

// Whether a printf pattern holds exactly one int conversion (flags, width and precision allowed,
// no '*') besides any "%%"; only such a pattern may be given an int.
bool IsSingleIntFormat(const std::string& format);

} // namespace zintra
