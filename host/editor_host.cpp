/*
 * Asks a plug-in for its editor's rectangle and opens the editor in a given parent window, turning
 * each refusal into a HostError that names the plug-in's path.
 */
#include "host/editor_host.h"

#include <string>

#include "host/host_error.h"

namespace ferrox {

void editorSize(Plugin& plugin, int& width, int& height) {
    if (!plugin.hasFlag(effFlagsHasEditor)) throw HostError(plugin.path() + " has no editor");
    ERect* rect = nullptr;
    if (plugin.dispatch(effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
        throw HostError(plugin.path() + " gives no editor size");
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        throw HostError(plugin.path() + " gives an unusable editor size " + std::to_string(width) + " x " +
                        std::to_string(height));
}

OpenEditor::OpenEditor(Plugin& plugin, void* parent) : plugin_(plugin) {
    // A throw here leaves the object unconstructed, so its destructor does not run and no
    // effEditClose follows an open that failed.
    if (plugin_.dispatch(effEditOpen, 0, 0, parent) == 0)
        throw HostError(plugin_.path() + " did not open its editor");
}

}  // namespace ferrox
