// The LV2 UI entry of the bundle's binary: the X11 UI of the edition with editor. It embeds the same
// editor as the VST edition in the host's parent window, runs on the host's idle calls, reports its
// fixed size, brackets every drag with a touch gesture and follows the host's port changes.
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "editor/ferrox_tapedeck_gui.h"
#include "lv2/lv2_identity.h"
#include "lv2/tape_plugin.h"
#include "lv2/ui_format_link.h"

namespace {

using namespace ferrox::lv2;

const void* feature(const LV2_Feature* const* features, const char* uri) {
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f) {
        if (std::strcmp((*f)->URI, uri) == 0) return (*f)->data;
    }
    return nullptr;
}

// The host's ui:scaleFactor among the instantiation options (a float, as hosts give it); 0 without one.
double hostScaleFactor(const LV2_Feature* const* features) {
    const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
    const auto* options = static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options));
    if (map == nullptr || options == nullptr) return 0.0;
    const LV2_URID scaleFactor = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID atomFloat = map->map(map->handle, LV2_ATOM__Float);
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
        if (o->key != scaleFactor || o->type != atomFloat || o->size != sizeof(float) || o->value == nullptr)
            continue;
        float factor;
        std::memcpy(&factor, o->value, sizeof factor);
        return static_cast<double>(factor);
    }
    return 0.0;
}

class TapeUi {
  public:
    explicit TapeUi(const UiHost& host)
        : link(std::make_unique<UiFormatLink>(editorPorts(), host)),
          editor(std::make_unique<ferrox::FerroxTapedeckGUI>(*link)) {
        link->attach(editor.get());
    }
    ~TapeUi() { editor->close(); }
    TapeUi(const TapeUi&) = delete;
    TapeUi& operator=(const TapeUi&) = delete;

    // At the host's scale factor when it gave one (0: the screen's).
    bool open(void* parent, double hostScale) {
        editor->setHostScale(hostScale);
        return editor->open(parent) && editor->getFrame()->getSystemWindow() != nullptr;
    }
    void* window() const { return editor->getFrame()->getSystemWindow(); }
    void idle() { editor->idle(); }
    // The editor's size at its scale, from its background image.
    void size(int& width, int& height) const {
        width = editor->width();
        height = editor->height();
    }

    void portEvent(std::uint32_t port, float value) {
        const std::uint32_t meters = kFirstControl + static_cast<std::uint32_t>(editorPorts().controlCount);
        if (port >= kFirstControl && port < meters) {
            link->hostChanged(static_cast<int>(port - kFirstControl), value);
        } else if (port == meters) {
            vuLevel = static_cast<double>(value);
            editor->showMeterOutputs(vuLevel, 0.0);
        } else if (port == meters + 1) {
            editor->showMeterOutputs(vuLevel, static_cast<double>(value));
        }
    }

  private:
    double vuLevel = 0.0;  // the VU port's last value: a peak alone leaves the needle where it is
    std::unique_ptr<UiFormatLink> link;
    std::unique_ptr<ferrox::FerroxTapedeckGUI> editor;
};

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) {
    if (pluginUri == nullptr || std::strcmp(pluginUri, editorPorts().uri) != 0 || widget == nullptr)
        return nullptr;
    void* parent = const_cast<void*>(feature(features, LV2_UI__parent));
    if (parent == nullptr) return nullptr;
    UiHost host;
    host.write = write;
    host.controller = controller;
    host.touch = static_cast<const LV2UI_Touch*>(feature(features, LV2_UI__touch));

    auto* ui = new (std::nothrow) TapeUi(host);
    if (ui == nullptr) return nullptr;
    if (!ui->open(parent, hostScaleFactor(features))) {
        delete ui;
        return nullptr;
    }
    *widget = ui->window();
    if (const auto* resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize))) {
        int width = 0, height = 0;
        ui->size(width, height);
        resize->ui_resize(resize->handle, width, height);
    }
    return ui;
}

void cleanup(LV2UI_Handle handle) { delete static_cast<TapeUi*>(handle); }

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (format != 0 || size != sizeof(float) || buffer == nullptr) return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    static_cast<TapeUi*>(handle)->portEvent(port, value);
}

int idle(LV2UI_Handle handle) {
    static_cast<TapeUi*>(handle)->idle();
    return 0;
}

const LV2UI_Idle_Interface kIdle = {idle};

const void* extensionData(const char* uri) {
    return uri != nullptr && std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdle : nullptr;
}

const LV2UI_Descriptor kDescriptor = {kUiUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
