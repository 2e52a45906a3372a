// Writes the factory presets as VST preset files: for each edition a folder named by its key holding
// one program (.fxp) per preset and one bank (.fxb) of them all. Run by the build.
//   ferrox-fx-presets OUTPUT_DIR
// A bank's chunk is the effect's bank chunk, and the effect keeps no programs: its chunk is the
// presets' states one after another, which a host hands to the effect whole, so loading the bank
// restores the first preset (the defaults); the others load from their programs.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "parameters/preset_chunk.h"
#include "platform/vst/aeffect.h"
#include "platform/vst/fx_preset_file.h"

namespace {

namespace fs = std::filesystem;

bool write(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "ferrox-fx-presets: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ferrox-fx-presets OUTPUT_DIR\n");
        return 2;
    }
    const ferrox::vst::FxIdentity identity{vstFourCC('K', 'T', '2', '7'), ferrox::kVendorVersion};
    for (const ferrox::Edition* edition : ferrox::kEditions) {
        const fs::path dir = fs::path(argv[1]) / edition->key;
        std::error_code ec;
        fs::create_directories(dir, ec);
        std::vector<unsigned char> bank;
        for (const ferrox::Preset& preset : ferrox::kPresetTable) {
            const std::vector<unsigned char> chunk = ferrox::presetChunk(*edition, preset);
            bank.insert(bank.end(), chunk.begin(), chunk.end());
            if (!write(dir / (std::string(preset.name) + ".fxp"),
                       ferrox::vst::fxProgramFile(identity, preset.name, chunk)))
                return 1;
        }
        const auto count = static_cast<std::int32_t>(ferrox::kPresetTable.size());
        if (!write(dir / (std::string(edition->key) + " Factory.fxb"),
                   ferrox::vst::fxBankFile(identity, count, bank)))
            return 1;
    }
    return 0;
}
