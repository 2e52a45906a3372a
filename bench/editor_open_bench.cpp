// What an open of the editor costs at each screen scale (headless: decoding the art of that scale and
// building the frame), alone and beside another open editor, and one full redraw of the panel at it.
// Arguments: the scale's index (0 = 1x ... 4 = 2x).
#include <benchmark/benchmark.h>

#include <memory>

#include "editor/ferrox_tapedeck_gui.h"
#include "platform/gui/cframe.h"
#include "platform/gui/ui_scale.h"
#include "shell/aeffguieditor.h"
#include "shell/ferrox_tapedeck.h"

namespace {

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

ferrox::FerroxTapedeckGUI& editorOf(FerroxTapedeck& effect) {
    return dynamic_cast<ferrox::FerroxTapedeckGUI&>(
        dynamic_cast<AEffGUIEditor&>(*effect.getEditor()).editor());
}

void BM_OpenAndClose(benchmark::State& state) {
    const auto effect = std::make_unique<FerroxTapedeck>(host);
    ferrox::FerroxTapedeckGUI& gui = editorOf(*effect);
    gui.setHostScale(VSTGUI::kScales[state.range(0)]);
    for (auto _ : state) {
        gui.open(nullptr);
        gui.close();
    }
    state.SetLabel(std::to_string(gui.width()) + " x " + std::to_string(gui.height()));
}
BENCHMARK(BM_OpenAndClose)->DenseRange(0, VSTGUI::kScaleCount - 1)->Unit(benchmark::kMillisecond);

// The same while the editor of another instance is open at that scale (several plug-in windows of a
// session): the art its bitmaps hold is not decoded again.
void BM_OpenBesideAnOpenEditor(benchmark::State& state) {
    const auto first = std::make_unique<FerroxTapedeck>(host);
    const auto second = std::make_unique<FerroxTapedeck>(host);
    ferrox::FerroxTapedeckGUI& open = editorOf(*first);
    ferrox::FerroxTapedeckGUI& gui = editorOf(*second);
    open.setHostScale(VSTGUI::kScales[state.range(0)]);
    gui.setHostScale(VSTGUI::kScales[state.range(0)]);
    open.open(nullptr);
    for (auto _ : state) {
        gui.open(nullptr);
        gui.close();
    }
    open.close();
}
BENCHMARK(BM_OpenBesideAnOpenEditor)->DenseRange(0, VSTGUI::kScaleCount - 1)->Unit(benchmark::kMillisecond);

void BM_RedrawWholePanel(benchmark::State& state) {
    const auto effect = std::make_unique<FerroxTapedeck>(host);
    ferrox::FerroxTapedeckGUI& gui = editorOf(*effect);
    gui.setHostScale(VSTGUI::kScales[state.range(0)]);
    gui.open(nullptr);
    for (auto _ : state) gui.getFrame()->redraw();
    gui.close();
}
BENCHMARK(BM_RedrawWholePanel)->DenseRange(0, VSTGUI::kScaleCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
