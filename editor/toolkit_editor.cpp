#include "editor/toolkit_editor.h"

#include <algorithm>
#include <iterator>

#include "platform/gui/cframe.h"
#include "platform/gui/ui_scale.h"
#include "platform/os/screen_scale.h"
#include "platform/os/tick_count.h"

namespace ferrox {

namespace {
constexpr std::uint32_t kIdleIntervalMs = 50;
}

std::atomic<long> ToolkitEditor::knobMode{VSTGUI::kCircularMode};

ToolkitEditor::ToolkitEditor(FormatLink& link, const Edition& shownEdition)
    : format(link), edition(shownEdition), lastIdleTicks(os::tickCountMs()) {}

ToolkitEditor::~ToolkitEditor() {
    if (deletedDuringIdleStuff != nullptr) *deletedDuringIdleStuff = true;
}

int ToolkitEditor::width() const {
    return VSTGUI::toPixels(panelWidth, VSTGUI::kScales[scale < 0 ? 0 : scale]);
}

int ToolkitEditor::height() const {
    return VSTGUI::toPixels(panelHeight, VSTGUI::kScales[scale < 0 ? 0 : scale]);
}

int ToolkitEditor::scaleIndex() {
    if (scale < 0) chooseScale(nullptr);
    return scale;
}

void ToolkitEditor::chooseScale(void* parent) {
    scale = VSTGUI::nearestScaleIndex(hostScale > 0.0 ? hostScale : os::screenScale(parent));
}

bool ToolkitEditor::open(void* parent) {
    hostWindow = parent;
    // A headless frame (no host window) has no screen of its own: it keeps the scale chosen so far.
    if (parent == nullptr && scale >= 0) return true;
    const int before = scale;
    chooseScale(parent);
    // The host sized its window for the scale chosen before (a window on another screen than the one
    // it asked about, a desktop set anew): it hears of the new size.
    if (before >= 0 && scale != before) format.editorResized(width(), height());
    return true;
}

void ToolkitEditor::close() {
    hostWindow = nullptr;
    // The host may close or reopen us from inside an end-edit: take each edit off before telling it.
    while (!openEdits.empty()) {
        const ParameterId id = openEdits.back();
        openEdits.pop_back();
        format.endEdit(id);
    }
}

void ToolkitEditor::setParameter(long /*tag*/, float /*value*/) {}

void ToolkitEditor::idle() {
    if (inIdleStuff || frame == nullptr) return;
    frame->idle();
    if (frame != nullptr && frame->takeScaleChange()) followScaleChange();
}

void ToolkitEditor::followScaleChange() {
    const int before = scale;
    void* parent = hostWindow;
    chooseScale(parent);
    if (scale == before) return;
    close();
    open(parent);  // in the host's window it finds the same scale again; headless it keeps this one
    format.editorResized(width(), height());
}

bool ToolkitEditor::onKeyDown(const VSTGUI::CKeyCode& key) {
    if (frame == nullptr) return false;
    if (key.virt == VSTGUI::VirtualKey::kNone && key.character == 0) return false;
    return frame->onKeyDown(key) == 1;
}

bool ToolkitEditor::onWheel(float distance) {
    if (frame == nullptr) return false;
    return frame->onWheel(frame->getCurrentMouseLocation(), distance, frame->getCurrentMouseButtons());
}

bool ToolkitEditor::parameterOfTag(long tag, ParameterId& id) const {
    if (tag < 0 || tag >= parameterCount(edition)) return false;
    id = parameterAt(edition, static_cast<int>(tag))->id;
    return true;
}

float ToolkitEditor::storedValue(long tag) const {
    ParameterId id{};
    return parameterOfTag(tag, id) ? format.parameterValue(id) : 0.0f;
}

void ToolkitEditor::beginEdit(long tag) {
    ParameterId id{};
    if (!parameterOfTag(tag, id)) return;
    openEdits.push_back(id);  // before the host hears of it: it may close us from inside the call
    format.beginEdit(id);
}

void ToolkitEditor::endEdit(long tag) {
    ParameterId id{};
    if (!parameterOfTag(tag, id)) return;
    const auto open = std::find(openEdits.rbegin(), openEdits.rend(), id);
    if (open == openEdits.rend()) return;  // ended already, by close
    openEdits.erase(std::next(open).base());
    format.endEdit(id);
}

void ToolkitEditor::doIdleStuff() {
    if (inIdleStuff) return;
    const std::uint32_t now = os::tickCountMs();
    if (now - lastIdleTicks < kIdleIntervalMs) return;
    lastIdleTicks = now;
    inIdleStuff = true;
    bool deleted = false;  // the host may delete the effect, and us with it, inside its idle
    deletedDuringIdleStuff = &deleted;
    format.hostIdle();
    if (deleted) return;
    deletedDuringIdleStuff = nullptr;
    inIdleStuff = false;
}

}  // namespace ferrox
