// The LV2 entry of the bundle's binary: one descriptor per edition, each a thin shell over TapePlugin.
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "lv2/control_ports.h"
#include "lv2/lv2_identity.h"
#include "lv2/tape_plugin.h"

namespace {

using ferrox::lv2::TapePlugin;

// The plug-in of edition `index` of kEditions.
template <std::size_t index>
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const*) {
    if (!(sampleRate > 0.0)) return nullptr;
    return new (std::nothrow) TapePlugin(ferrox::lv2::editionPorts()[index], sampleRate);
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) {
    static_cast<TapePlugin*>(instance)->connect(port, data);
}
void activate(LV2_Handle instance) { static_cast<TapePlugin*>(instance)->activate(); }
void run(LV2_Handle instance, uint32_t frames) { static_cast<TapePlugin*>(instance)->run(frames); }
void deactivate(LV2_Handle) {}
void cleanup(LV2_Handle instance) { delete static_cast<TapePlugin*>(instance); }
// The state interface stores nothing of its own (the control ports are the whole state); a restore
// tells the plug-in that the ports about to be read hold a whole new state, not a knob's change.
LV2_State_Status saveState(LV2_Handle, LV2_State_Store_Function, LV2_State_Handle, uint32_t,
                           const LV2_Feature* const*) {
    return LV2_STATE_SUCCESS;
}
LV2_State_Status restoreState(LV2_Handle instance, LV2_State_Retrieve_Function, LV2_State_Handle, uint32_t,
                              const LV2_Feature* const*) {
    static_cast<TapePlugin*>(instance)->wholeStateRestored();
    return LV2_STATE_SUCCESS;
}
constexpr LV2_State_Interface kStateInterface{saveState, restoreState};

const void* extensionData(const char* uri) {
    return std::strcmp(uri, LV2_STATE__interface) == 0 ? &kStateInterface : nullptr;
}

template <std::size_t... index>
constexpr std::array<LV2_Descriptor, sizeof...(index)> descriptors(std::index_sequence<index...>) {
    return {{{ferrox::lv2::kEditionUris[index].uri, instantiate<index>, connectPort, activate, run,
              deactivate, cleanup, extensionData}...}};
}

constexpr auto kDescriptors = descriptors(std::make_index_sequence<ferrox::kEditions.size()>{});

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index < kDescriptors.size() ? &kDescriptors[index] : nullptr;
}
