// ferrox-host presets PLUGIN: the factory presets of one of our plug-ins, each with what it is for and
// its values in the parameters' own terms, as --set and --preset take them.
#include <cstdio>
#include <string>

#include "host/arguments.h"
#include "host/commands.h"
#include "host/host_error.h"
#include "host/parameter_units.h"
#include "host/preset_option.h"
#include "parameters/preset_table.h"

namespace ferrox {

int runPresets(int argc, char** argv) {
    Arguments args(argc, argv, {}, {});
    args.expectPositional(1, "PLUGIN");
    Plugin plugin(args.positional()[0]);
    const Edition* edition = ownEdition(plugin);
    if (edition == nullptr) {
        throw HostError(plugin.path() + " has no factory presets (only our own plug-ins have them)");
    }
    std::printf("%zu factory presets of %s (ferrox-host ... --preset NAME):\n", kPresetTable.size(),
                edition->effectName);
    for (const Preset& preset : kPresetTable) {
        std::printf("\n%s\n  %s\n ", preset.name, preset.description);
        std::string line;
        for (const ParameterRow& row : kParameterTable) {
            if (!carries(*edition, row)) continue;
            const std::string item =
                " " + std::string(row.name) + "=" + settingValue(&row, presetValue(preset, row.id));
            if (line.size() + item.size() > 100) {
                std::printf("%s\n ", line.c_str());
                line.clear();
            }
            line += item;
        }
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

}  // namespace ferrox
