// The LV2 entry of the bundle's binary: one descriptor per edition, each a thin shell over TapePlugin.
#include <lv2/core/lv2.h>

#include <cstring>
#include <new>

#include "dsp/hiss_seed.h"
#include "lv2/control_ports.h"
#include "lv2/tape_plugin.h"
#include "platform/os/tick_count.h"

namespace {

using ferrox::lv2::EditionPorts;
using ferrox::lv2::TapePlugin;

// The edition is a template argument because the descriptor needs a plain function pointer: each
// instantiation knows its edition without comparing URIs.
template <const EditionPorts& (*edition)()>
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const*) {
    // Written as a negation so that a not-a-number rate is refused along with zero and negative
    // ones.
    if (!(sampleRate > 0.0)) return nullptr;
    return new (std::nothrow)
        TapePlugin(edition(), sampleRate, ferrox::nextInstanceHissSeed(ferrox::os::tickCountMs()));
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) {
    static_cast<TapePlugin*>(instance)->connect(port, data);
}
void activate(LV2_Handle instance) { static_cast<TapePlugin*>(instance)->activate(); }
void run(LV2_Handle instance, uint32_t frames) { static_cast<TapePlugin*>(instance)->run(frames); }
// Nothing to stop here, as activate builds a fresh machine itself.
void deactivate(LV2_Handle) {}
void cleanup(LV2_Handle instance) { delete static_cast<TapePlugin*>(instance); }
const void* extensionData(const char*) { return nullptr; }

// The order is the index lv2_descriptor answers to: 0 is the edition with editor, 1 the plain one.
const LV2_Descriptor kDescriptors[] = {
    {ferrox::lv2::withEditorPorts().uri, instantiate<ferrox::lv2::withEditorPorts>, connectPort, activate,
     run, deactivate, cleanup, extensionData},
    {ferrox::lv2::plainPorts().uri, instantiate<ferrox::lv2::plainPorts>, connectPort, activate, run,
     deactivate, cleanup, extensionData},
};

}  // namespace

// A host counts up from 0 until it gets null, here at index 2.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index < sizeof kDescriptors / sizeof kDescriptors[0] ? &kDescriptors[index] : nullptr;
}
