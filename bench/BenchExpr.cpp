// The expression evaluator on a typical script attribute, and one tick of motion for a screenful
// of animated widgets (a tween and an oscillation each).
#include "animation/DynamicWidget.h"
#include "data/TableExpressionHost.h"
#include "expr/ExpressionContext.h"
#include "motion/ControlledWidget.h"
#include "motion/MotionRegistry.h"
#include "motion/Tweener.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void EvaluateScriptAttribute(benchmark::State& state) {
    zintra::TableExpressionHost host;
    zintra::VariableMap variables;
    variables["base_x"] = zintra::Value::Int(120);
    variables["c_setname"] = zintra::Value::String("forest");
    variables["i"] = zintra::Value::Int(3);
    zintra::ExpressionContext context(variables, host);
    const char* text = "base_x + min(i * 40, 200) * 0.5 - 10";
    for (auto _ : state) {
        benchmark::DoNotOptimize(context.Evaluate(text));
    }
}
BENCHMARK(EvaluateScriptAttribute);

// The floats a widget's motion writes, with the bookkeeping the widget does for them.
class BenchWidget : public zintra::ControlledWidget {
public:
    void ApplyPropertyChange(int changeBits) override { dirty |= changeBits != 0; }
    void AddBlockingController(int delta) override { blocking += delta; }

    float x = 0.0f;
    float y = 0.0f;
    bool dirty = false;
    int blocking = 0;
    zintra::MotionRegistry motion;
};

void AdvanceAnimatedWidgets(benchmark::State& state) {
    zintra::TableExpressionHost host;
    zintra::VariableMap variables;
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<BenchWidget>> widgets;
    for (int i = 0; i < count; ++i) {
        auto widget = std::make_unique<BenchWidget>();
        BenchWidget* w = widget.get();
        // Long enough never to finish while the benchmark runs.
        w->motion.AddController(
            std::make_unique<zintra::Tweener>(w, "slide", nullptr, zintra::kChangePosition,
                                              std::vector<zintra::Tweener::Target>{{&w->x, 500.0f}}, 1.0e9f));
        w->motion.AddOscillation(std::make_unique<zintra::Oscillation>(
            w, "bob", zintra::WaveByName("sine", variables, host), zintra::kChangePosition,
            std::vector<zintra::Oscillation::Target>{{&w->y, 8.0f}}, 200.0f, 0.0));
        widgets.push_back(std::move(widget));
    }
    for (auto _ : state) {
        for (auto& widget : widgets) {
            widget->motion.Update(1.0f);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(AdvanceAnimatedWidgets)->Arg(2000);

// The same on dynamic widgets: a tween of x and an oscillation of y each, one frame update per
// widget (clock, last position, motion, frame tracks, when-done check).
void AdvanceDynamicWidgets(benchmark::State& state) {
    zintra::TableExpressionHost host;
    zintra::VariableMap variables;
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<zintra::DynamicWidget>> widgets;
    for (int i = 0; i < count; ++i) {
        auto widget =
            std::make_unique<zintra::DynamicWidget>(static_cast<float>(i % 100), 0.0f, nullptr, 1.0f);
        widget->TweenProperty("x", 500.0f, 1.0e9f, nullptr);
        int bits = 0;
        float* y = widget->FindFloat("y", bits);
        widget->Motion().AddOscillation(std::make_unique<zintra::Oscillation>(
            widget.get(), "bob", zintra::WaveByName("sine", variables, host), bits,
            std::vector<zintra::Oscillation::Target>{{y, 8.0f}}, 200.0f, 0.0));
        widgets.push_back(std::move(widget));
    }
    for (auto _ : state) {
        for (auto& widget : widgets) {
            widget->Update(1.0f);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(AdvanceDynamicWidgets)->Arg(2000);

} // namespace
