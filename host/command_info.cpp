// ferrox-host info PLUGIN: what a host learns of an effect, and its parameter table.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/arguments.h"
#include "host/commands.h"
#include "host/parameter_units.h"
#include "host/plugin.h"

namespace ferrox {

namespace {

// Takes the highest byte first and shows bytes outside printable ASCII as dots: 0x41620031 gives
// "Ab.1".
std::string fourCharacters(VstInt32 id) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<std::uint32_t>(id) >> shift) & 0xffu);
        text += (c >= 0x20 && c < 0x7f) ? c : '.';
    }
    return text;
}

std::string categoryName(VstIntPtr category) {
    // Indexed by the category number itself, so the order of the names matters; the bounds check
    // below covers negative and larger numbers.
    static const char* const names[] = {"unknown",     "effect",          "synth",       "analysis",
                                        "mastering",   "spatializer",     "room effect", "surround effect",
                                        "restoration", "offline process", "shell",       "generator"};
    if (category >= 0 && category < static_cast<VstIntPtr>(sizeof names / sizeof names[0])) {
        return names[category];
    }
    return "not a known category";
}

std::string flagNames(VstInt32 flags) {
    static const struct {
        VstInt32 bit;
        const char* name;
    } known[] = {
        {effFlagsHasEditor, "HasEditor"},         {effFlagsCanReplacing, "CanReplacing"},
        {effFlagsProgramChunks, "ProgramChunks"}, {effFlagsIsSynth, "IsSynth"},
        {effFlagsNoSoundInStop, "NoSoundInStop"}, {effFlagsCanDoubleReplacing, "CanDoubleReplacing"}};
    std::string text;
    // Bits are cleared from here as they are named, and whatever is left is printed in hex, so an
    // unknown flag still shows. 0x413 gives "HasEditor CanReplacing other 0x402".
    VstInt32 rest = flags;
    for (const auto& flag : known) {
        if ((flags & flag.bit) != 0) {
            text += std::string(text.empty() ? "" : " ") + flag.name;
            rest &= ~flag.bit;
        }
    }
    if (rest != 0) {
        char other[32];
        std::snprintf(other, sizeof other, "%sother 0x%X", text.empty() ? "" : " ",
                      static_cast<unsigned>(rest));
        text += other;
    }
    return text.empty() ? "none" : text;
}

}  // namespace

// Prints the effect's identity first, then the parameter table if it has parameters. The effect is
// queried without being switched on or given a sample rate, so displays and values are those it
// has after loading.
int runInfo(int argc, char** argv) {
    Arguments args(argc, argv, {}, {});
    args.expectPositional(1, "PLUGIN");
    Plugin plugin(args.positional()[0]);
    const AEffect& e = plugin.effect();

    std::printf("plug-in         %s\n", plugin.path().c_str());
    std::printf("effect name     %s\n", plugin.text(effGetEffectName).c_str());
    std::printf("vendor          %s\n", plugin.text(effGetVendorString).c_str());
    std::printf("product         %s\n", plugin.text(effGetProductString).c_str());
    std::printf("vendor version  %lld\n", static_cast<long long>(plugin.dispatch(effGetVendorVersion)));
    std::printf("VST version     %lld\n", static_cast<long long>(plugin.dispatch(effGetVstVersion)));
    // The hex form stands beside the text because different unprintable bytes all turn into the
    // same dot.
    std::printf("unique ID       '%s' (0x%08X)\n", fourCharacters(e.uniqueID).c_str(),
                static_cast<unsigned>(e.uniqueID));
    const VstIntPtr category = plugin.dispatch(effGetPlugCategory);
    std::printf("category        %s (%lld)\n", categoryName(category).c_str(),
                static_cast<long long>(category));
    std::printf("flags           0x%X: %s\n", static_cast<unsigned>(e.flags), flagNames(e.flags).c_str());
    std::printf("inputs          %d\n", e.numInputs);
    std::printf("outputs         %d\n", e.numOutputs);
    std::printf("programs        %d\n", e.numPrograms);
    std::printf("parameters      %d\n", e.numParams);
    if (e.numParams > 0) {
        // Our own plug-ins' values also in their own terms, as --set takes them.
        const std::string effectName = plugin.text(effGetEffectName);
        // Filled in a pass of its own, because the heading must know whether a row has units
        // before the first line is printed. One match is enough to add the column; parameters
        // without a match keep a null entry, at the same index as the parameter.
        std::vector<const ParameterRow*> rows;
        bool known = false;
        for (int i = 0; i < e.numParams; ++i) {
            rows.push_back(ownParameterRow(effectName, i, plugin.parameterName(i)));
            known = known || rows.back() != nullptr;
        }
        if (known) {
            std::printf("\n%5s  %-10s %-10s %-10s %-10s %s\n", "index", "name", "label", "display",
                        "in units", "value");
        } else {
            std::printf("\n%5s  %-10s %-10s %-10s %s\n", "index", "name", "label", "display", "value");
        }
        for (int i = 0; i < e.numParams; ++i) {
            const float value = plugin.parameter(i);
            std::string units;
            if (known) {
                const ParameterRow* row = rows[static_cast<std::size_t>(i)];
                units = row != nullptr ? unitDisplay(*row, value) : "";
                // The larger of the two sizes means this pads but does not cut: an 8-character
                // text gets two spaces, and a 14-character one stays whole and pushes its value to
                // the right. With the space added next, the width matches the heading's "%-10s "
                // column.
                units.resize(std::max<std::size_t>(units.size(), 10), ' ');
                units += ' ';
            }
            // Without the units column the string is empty and adds nothing, so one format serves
            // both tables. Nine significant digits are enough to read a 32-bit float back exactly.
            std::printf("%5d  %-10s %-10s %-10s %s%.9g\n", i, plugin.parameterName(i).c_str(),
                        plugin.parameterLabel(i).c_str(), plugin.parameterDisplay(i).c_str(), units.c_str(),
                        static_cast<double>(value));
        }
    }
    return 0;
}

}  // namespace ferrox
