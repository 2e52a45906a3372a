/*
 * Decides whether an effect can process the chosen sample size, and must pass before processBlock,
 * which calls the pointers unchecked.
 */
#include "host/process_buffers.h"

#include "host/host_error.h"

namespace ferrox {

void checkCanProcess(const Plugin& plugin, bool doublePrecision) {
    const AEffect& e = plugin.effect();
    if (e.numOutputs < 1) throw HostError(plugin.path() + ": the effect has no outputs");
    if (doublePrecision) {
        // Both are required: the flag alone may come with a null pointer, and a pointer alone is
        // no promise.
        if (!plugin.hasFlag(effFlagsCanDoubleReplacing) || e.processDoubleReplacing == nullptr) {
            throw HostError(plugin.path() +
                            ": the effect cannot process 64-bit samples (try without --double)");
        }
    } else if (!plugin.hasFlag(effFlagsCanReplacing) || e.processReplacing == nullptr) {
        throw HostError(plugin.path() + ": the effect cannot process 32-bit samples in place (try --double)");
    }
}

}  // namespace ferrox
