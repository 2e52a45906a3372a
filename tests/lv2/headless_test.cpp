// The plug-ins' binary as a headless or server-side host loads it: its NEEDED entries (readelf -d)
// name no X library while the UI's binary does, and in this process, started with DISPLAY unset and
// the real libX11 hidden behind a stand-in without its functions, both plug-ins load, instantiate
// and run, and no X library is mapped afterwards.
//   lv2_headless_tests PLUGIN_BINARY UI_BINARY   (run with env -u DISPLAY LD_LIBRARY_PATH=STAND_IN_DIR)
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/core/lv2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "lv2/control_ports.h"
#include "lv2/lv2_identity.h"

namespace {

// Filled by main from the command line before RUN_ALL_TESTS, so the tests can read them but static
// initialisers can't.
std::string pluginBinary, uiBinary;

// Matches on the start of a file name: rfind with position 0 can only find x at the very
// beginning. "libX11.so.6" and "libXext.so.6" both match "libX"; the comparison is case-sensitive,
// so "libxcb" needs its own entry.
bool namesX(const std::string& library) {
    for (const char* x : {"libX", "libxcb", "libGL", "libEGL", "libwayland"}) {
        if (library.rfind(x, 0) == 0) return true;
    }
    return false;
}

// Runs readelf and picks out the bracketed names. A readelf that is absent or can't read the file
// also gives an empty list, because its error text is discarded; callers must tell that apart from
// a binary that needs nothing.
std::vector<std::string> needed(const std::string& binary) {
    std::vector<std::string> libraries;
    const std::string command = "readelf -d '" + binary + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return libraries;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const std::string text = line;
        const auto open = text.find("(NEEDED)");
        if (open == std::string::npos) continue;
        // For "(NEEDED) Shared library: [libm.so.6]" the brackets enclose libm.so.6, which is what
        // gets stored.
        const auto from = text.find('[', open), to = text.find(']', open);
        if (from != std::string::npos && to != std::string::npos)
            libraries.push_back(text.substr(from + 1, to - from - 1));
    }
    pclose(pipe);
    return libraries;
}

// Looks at the file name after the last slash of each mapping, so directories don't count and
// mappings without a path are skipped. It returns the whole line, so that a failed comparison
// prints which library it was, or an empty string when there is none.
std::string mappedX() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.rfind('/');
        if (slash != std::string::npos && namesX(line.substr(slash + 1))) return line;
    }
    return "";
}

TEST(Headless, OnlyTheUiBinaryNeedsX11) {
    const std::vector<std::string> dsp = needed(pluginBinary), ui = needed(uiBinary);
    // Without this check an unreadable binary would pass the loop below with nothing to look at.
    ASSERT_FALSE(dsp.empty()) << "readelf -d read nothing from " << pluginBinary;
    for (const std::string& library : dsp)
        EXPECT_FALSE(namesX(library)) << pluginBinary << " needs " << library;
    // The opposite case: finding libX11 here shows that the readelf parsing does recognise an X
    // dependency when there is one.
    bool uiNeedsX11 = false;
    for (const std::string& library : ui) uiNeedsX11 = uiNeedsX11 || library == "libX11.so.6";
    EXPECT_TRUE(uiNeedsX11) << uiBinary << " should need libX11.so.6";
}

TEST(Headless, BothPluginsLoadAndRunWithoutDisplayOrX11) {
    ASSERT_EQ(std::getenv("DISPLAY"), nullptr) << "run with DISPLAY unset";
    // RTLD_NOW resolves every function at load time, so a missing one fails here instead of at its
    // first call.
    void* library = dlopen(pluginBinary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto entry = reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)>(dlsym(library, "lv2_descriptor"));
    ASSERT_NE(entry, nullptr);

    using namespace ferrox::lv2;
    for (const EditionPorts& ports : editionPorts()) {
        const EditionPorts* edition = &ports;
        SCOPED_TRACE(edition->uri);
        const LV2_Descriptor* descriptor = nullptr;
        // The descriptor list ends with a null entry. If no URI matches, the loop ends with
        // descriptor null and the assertion after it reports that.
        for (uint32_t i = 0; (descriptor = entry(i)) != nullptr; ++i) {
            if (std::string(descriptor->URI) == edition->uri) break;
        }
        ASSERT_NE(descriptor, nullptr);
        LV2_Handle handle = descriptor->instantiate(descriptor, 48000.0, "", nullptr);
        ASSERT_NE(handle, nullptr);
        // A tenth of a second at 48000 Hz.
        constexpr uint32_t kFrames = 4800;
        std::vector<float> in(kFrames, 0.0f), left(kFrames, 0.0f), right(kFrames, 0.0f);
        // Sized once before connecting: the plug-in is given the addresses of these elements, so
        // the vector must not grow afterwards.
        std::vector<float> controls(static_cast<std::size_t>(edition->controlCount));
        float meters[2] = {};
        // Ports 0 and 1 are the inputs, which share one silent buffer, 2 and 3 the outputs, and
        // the controls start at 4. With 20 controls, the two meters of an edition that has them
        // would be ports 24 and 25.
        descriptor->connect_port(handle, 0, in.data());
        descriptor->connect_port(handle, 1, in.data());
        descriptor->connect_port(handle, 2, left.data());
        descriptor->connect_port(handle, 3, right.data());
        for (std::size_t i = 0; i < controls.size(); ++i) {
            controls[i] = edition->controls[i].defaultValue;
            descriptor->connect_port(handle, 4 + static_cast<uint32_t>(i), &controls[i]);
        }
        if (edition->meters) {
            descriptor->connect_port(handle, 4 + static_cast<uint32_t>(controls.size()), &meters[0]);
            descriptor->connect_port(handle, 5 + static_cast<uint32_t>(controls.size()), &meters[1]);
        }
        descriptor->activate(handle);
        descriptor->run(handle, kFrames);
        // Silence in, the default hiss out.
        double energy = 0.0;
        for (uint32_t i = 0; i < kFrames; ++i) {
            ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << i;
            energy += static_cast<double>(left[i]) * left[i] + static_cast<double>(right[i]) * right[i];
        }
        // The output buffers started as zeros, so any energy was written by run.
        EXPECT_GT(energy, 0.0);
        descriptor->deactivate(handle);
        descriptor->cleanup(handle);
    }
    // Checked while the plug-in library is still open, so anything it pulled in is still mapped,
    // and before the dlopen below, which maps a libX11.so.6 itself.
    EXPECT_EQ(mappedX(), "") << "an X library is mapped";
    dlclose(library);

    // The real libX11 was out of reach: the name finds the stand-in.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(x11, nullptr) << dlerror();
    EXPECT_NE(dlsym(x11, "ferrox_x11_stand_in"), nullptr) << "libX11.so.6 is not hidden (LD_LIBRARY_PATH)";
    // The absence of a basic X11 function confirms that the library found has none of the real
    // one's code.
    EXPECT_EQ(dlsym(x11, "XOpenDisplay"), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own flags from argc, so exactly the program name and
    // two paths must remain.
    if (argc != 3) {
        std::fprintf(stderr, "usage: lv2_headless_tests PLUGIN_BINARY UI_BINARY\n");
        return 2;
    }
    pluginBinary = argv[1];
    uiBinary = argv[2];
    return RUN_ALL_TESTS();
}
