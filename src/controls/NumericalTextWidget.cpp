/*
 * Counts a displayed integer toward a live target and draws it as formatted text. Tick drives
 * Step, which reads the target again at each due step, moves the value, plays a sound and rebuilds
 * the text that Paint draws.
 */
#include "controls/NumericalTextWidget.h"

#include "expr/PropertyReference.h"
#include "gfx/Graphics.h"
#include "script/AnimationEnvironment.h"
#include "text/FontRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zintra {

// For "%05d" the 0 is skipped as a flag, the 5 as width, and d ends the conversion. Length
// modifiers are rejected: "%ld" stops at l, since a plain int is passed. A lone % at the end fails
// too.
bool IsSingleIntFormat(const std::string& format) {
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == '%') {
            continue;
        }
        while (i < format.size() && std::strchr("-+ #0", format[i]) != nullptr) {
            ++i;
        }
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            ++i;
        }
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
                ++i;
            }
        }
        if (i >= format.size() || std::strchr("diouxX", format[i]) == nullptr) {
            return false;
        }
        ++conversions;
    }
    return conversions == 1;
}

NumericalTextWidget::NumericalTextWidget(AnimationEnvironment& environment, float x, float y, int target,
                                         int justification, const std::string& fontName,
                                         const std::string& format, int step, int delay)
    : DynamicWidget(x, y, nullptr, 1.0f), environment_(environment),
      format_(IsSingleIntFormat(format) ? format : "%d"), font_(FontRegistry::Global().Find(fontName)),
      justification_(justification), target_(target), step_(step), delay_(delay) {
    // Starts at the current value: only later changes are counted.
    displayed_ = PropertyReference::ReadInt(target_);
    text_ = Format(displayed_);
    Resize(0, font_ ? static_cast<int>(font_->Height()) : 0);
}

// Output longer than 255 characters is cut off.
std::string NumericalTextWidget::Format(int value) const {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format_.c_str(), value);
    return buffer;
}

void NumericalTextWidget::SetDisplayedValue(int value) {
    displayed_ = value;
    text_ = Format(displayed_);
    Invalidate();
}

void NumericalTextWidget::Tick() {
    DynamicWidget::Tick();
    Step();
}

void NumericalTextWidget::Step() {
    // A delay of 1 or less steps on every tick.
    if (++tickCounter_ < delay_) {
        return;
    }
    tickCounter_ = 0;
    int target = PropertyReference::ReadInt(target_);
    // Stays true after the step that reaches the target, until the next due step finds both equal.
    changing_ = displayed_ != target;
    if (!changing_) {
        return;
    }
    if (step_ > 0) {
        // Wide arithmetic, because the distance between two ints may not fit in an int.
        long long distance = std::llabs(static_cast<long long>(target) - displayed_);
        long long step = step_;
        // Distance 2500 with step 1: quotient 2500 makes the step 10, 250 makes it 100, and 25
        // ends the loop.
        for (long long quotient = distance / step; quotient >= 100; quotient /= 10) {
            step *= 10;
        }
        bool up = target > displayed_;
        // The last step is shortened so that the value lands on the target instead of passing it.
        long long moved = std::min(step, distance);
        displayed_ = static_cast<int>(displayed_ + (up ? moved : -moved));
        int sound = up ? upSound_ : downSound_;
        if (sound != -1) {
            environment_.PlayControlSound(sound);
        }
    } else {
        displayed_ = target;
    }
    text_ = Format(displayed_);
    Invalidate();
}

void NumericalTextWidget::Paint(Graphics& g) {
    if (!font_) {
        return;
    }
    Graphics text = g;
    text.SetFont(font_);
    DrawInColorPasses(
        text, [&](Graphics& pass) { pass.WriteString(text_, 0, font_->Ascent(), Width(), justification_); });
}

} // namespace zintra
