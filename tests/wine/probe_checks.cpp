/*
 * Loads one plug-in library and compares what its effect reports with the expected edition table,
 * printing one result line per check. runChecks finds the edition, opens the library, tests the
 * entry points with short-lived sessions, then passes one further session through the identity,
 * chunk and parameter checks. Each check gathers its mismatches in a Check and returns 0 or 1,
 * which runChecks adds up. The parameter check comes last because it changes parameter 0, while
 * the chunk check needs the defaults untouched.
 */
#include "tests/wine/probe_checks.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "host/plugin_library.h"
#include "tests/wine/edition_tables.h"
#include "tests/wine/effect_session.h"

namespace ferrox::probe {

namespace {

// Collects the mismatches of one check and prints its single result line.
class Check {
  public:
    Check(std::string tag, std::string name) : tag_(std::move(tag)), name_(std::move(name)) {}

    // A mismatch is recorded and the check goes on, so one run can show several differences.
    // Comparison is exact, floats included; texts from a session are std::string, so they compare
    // by content with the C strings of the table.
    template <typename A, typename B>
    void expectEqual(const std::string& what, const A& actual, const B& expected) {
        if (actual == expected) return;
        std::ostringstream why;
        why << what << " is " << describe(actual) << ", expected " << describe(expected);
        fail(why.str());
    }
    void fail(const std::string& why) {
        // Keeps the first three reasons but counts them all, so report() can add "(and more)" from
        // the fourth on.
        if (problems_ < 3) reasons_ += (problems_ == 0 ? "" : "; ") + why;
        ++problems_;
    }
    // Prints the result; answers 1 when the check failed.
    int report() const {
        // The 0 or 1 counts failed checks, not mismatches: five wrong names in one check still add
        // 1 to the total.
        if (problems_ == 0) {
            std::printf("PASS %s/%s\n", tag_.c_str(), name_.c_str());
            return 0;
        }
        std::printf("FAIL %s/%s: %s%s\n", tag_.c_str(), name_.c_str(), reasons_.c_str(),
                    problems_ > 3 ? " (and more)" : "");
        return 1;
    }

  private:
    static std::string describe(const std::string& s) {
        // EffectSession::text() pre-fills its buffer with '#', so a text of marks alone means the
        // plug-in wrote nothing.
        if (s.find_first_not_of('#') == std::string::npos) return "the untouched buffer";
        return "\"" + (s.size() > 40 ? s.substr(0, 40) + "..." : s) + "\"";
    }
    static std::string describe(const char* s) { return describe(std::string(s)); }
    template <typename T>
    static std::string describe(const T& v) {
        std::ostringstream out;
        // Nine significant digits tell any two floats apart; 0.7f shows as 0.699999988.
        out.precision(9);
        out << v;
        return out.str();
    }

    std::string tag_;
    std::string name_;
    std::string reasons_;
    int problems_ = 0;
};

const ExpectedEdition* findEdition(const std::string& key) {
    for (const ExpectedEdition& edition : expectedEditions()) {
        if (key == edition.key) return &edition;
    }
    return nullptr;
}

// Both export names are tried, and each must refuse a host of version 0 and then create an effect
// for a 2.4 host. The session closes its effect at the end of each pass.
int checkEntries(const PluginLibrary& library, const std::string& tag) {
    Check check(tag, "entry");
    for (const char* name : {"VSTPluginMain", "main"}) {
        const PluginEntry entry = library.entry(name);
        if (entry == nullptr) {
            check.fail(std::string("no export ") + name);
            continue;
        }
        if (entry(silentHost) != nullptr)
            check.fail(std::string(name) + " made an effect for a host of version 0");
        EffectSession session(entry);
        if (!session.valid()) check.fail(std::string(name) + " returned no effect record");
    }
    return check.report();
}

int checkIdentity(const EffectSession& session, const ExpectedEdition& edition, const std::string& tag) {
    Check check(tag, "identity");
    const AEffect& e = *session.effect();
    check.expectEqual("uniqueID", e.uniqueID, kExpectedUniqueId);
    check.expectEqual("numInputs", e.numInputs, 2);
    check.expectEqual("numOutputs", e.numOutputs, 2);
    check.expectEqual("numPrograms", e.numPrograms, 0);
    check.expectEqual("numParams", e.numParams, static_cast<VstInt32>(edition.parameters.size()));
    check.expectEqual("record version", e.version, 1);
    // The editor bit is masked out because the edition with an editor sets it only once the editor
    // exists. A G effect without the bit passes, but a plain one with it fails on the next line.
    check.expectEqual("flags without the editor flag", e.flags & ~effFlagsHasEditor, kExpectedBaseFlags);
    if (!edition.withEditor) check.expectEqual("editor flag", e.flags & effFlagsHasEditor, 0);
    check.expectEqual("effect name", session.text(effGetEffectName), edition.effectName);
    check.expectEqual("product string", session.text(effGetProductString), edition.effectName);
    check.expectEqual("vendor string", session.text(effGetVendorString), kExpectedVendor);
    check.expectEqual("vendor version", session.dispatch(effGetVendorVersion),
                      static_cast<VstIntPtr>(kExpectedVendorVersion));
    check.expectEqual("VST version", session.dispatch(effGetVstVersion), static_cast<VstIntPtr>(kVstVersion));
    check.expectEqual("category", session.dispatch(effGetPlugCategory),
                      static_cast<VstIntPtr>(kPlugCategEffect));
    check.expectEqual("program name", session.text(effGetProgramName), "Default");
    if ((e.flags & effFlagsHasEditor) != 0) {
        ERect* rect = nullptr;
        // The request takes the address of a pointer, and the plug-in stores there where its
        // rectangle lies; null afterwards means no answer.
        session.dispatch(effEditGetRect, 0, 0, &rect);
        if (rect == nullptr) {
            check.fail("editor flag set but no editor rectangle");
        } else {
            check.expectEqual("editor width", rect->right - rect->left, kExpectedEditorWidth);
            check.expectEqual("editor height", rect->bottom - rect->top, kExpectedEditorHeight);
        }
    }
    return check.report();
}

int checkParameters(const EffectSession& session, const ExpectedEdition& edition, const std::string& tag) {
    Check check(tag, "parameters");
    AEffect* e = session.effect();
    const auto count = static_cast<VstInt32>(edition.parameters.size());
    // Stops at the smaller of both counts so no index leaves the table or the effect;
    // checkIdentity reports a count mismatch.
    for (VstInt32 i = 0; i < count && i < e->numParams; ++i) {
        const ExpectedParameter& p = edition.parameters[static_cast<std::size_t>(i)];
        const std::string at = "parameter " + std::to_string(i);
        check.expectEqual(at + " name", session.text(effGetParamName, i), p.name);
        check.expectEqual(at + " label", session.text(effGetParamLabel, i), p.label);
        check.expectEqual(at + " default", e->getParameter(e, i), p.defaultValue);
        check.expectEqual(at + " display", session.text(effGetParamDisplay, i), p.defaultDisplay);
    }
    // The display cuts the fraction instead of rounding it.
    const struct {
        float value;
        const char* display;
    } displays[] = {{0.7f, "0.699999"}, {0.9999999f, "0.999999"}, {0.25f, "0.250000"}};
    // Rounding would turn 0.7f into 0.700000 and 0.9999999f into 1.000000, so these values tell
    // the two apart.
    for (const auto& d : displays) {
        e->setParameter(e, 0, d.value);
        check.expectEqual("display of " + std::to_string(d.value), session.text(effGetParamDisplay, 0),
                          d.display);
    }
    return check.report();
}

int checkChunk(const EffectSession& session, const ExpectedEdition& edition, const std::string& tag) {
    Check check(tag, "chunk");
    void* data = nullptr;
    const VstIntPtr size = session.dispatch(effGetChunk, 0, 0, &data);
    // One four-byte float per parameter: 17 parameters give 68 bytes, the 14 of the plain edition
    // 56.
    check.expectEqual("chunk size", size, static_cast<VstIntPtr>(4 * edition.parameters.size()));
    // A wrong size ends the check here, since the loop below could read past the data.
    if (data == nullptr || size != static_cast<VstIntPtr>(4 * edition.parameters.size()))
        return check.report();
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < edition.parameters.size(); ++i) {
        std::uint32_t bits = 0;
        // Builds the value from the highest byte down, so the chunk must be little-endian whatever
        // machine the probe runs on: 00 00 20 3F gives 0x3F200000, which is 0.625f.
        for (int b = 3; b >= 0; --b) bits = (bits << 8) | bytes[4 * i + static_cast<std::size_t>(b)];
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        check.expectEqual("chunk value " + std::to_string(i), value, edition.parameters[i].defaultValue);
    }
    return check.report();
}

}  // namespace

int runChecks(const std::string& libraryPath, const std::string& editionKey, const std::string& tag) {
    const ExpectedEdition* edition = findEdition(editionKey);
    if (edition == nullptr) {
        std::printf("FAIL %s/load: unknown edition \"%s\"\n", tag.c_str(), editionKey.c_str());
        return 1;
    }
    // Declared before the session so that it outlives it: effClose runs code inside the library.
    PluginLibrary library(libraryPath);
    if (!library.isOpen()) {
        std::printf("FAIL %s/load: %s: %s\n", tag.c_str(), libraryPath.c_str(), library.error().c_str());
        return 1;
    }
    int failures = checkEntries(library, tag);
    {
        EffectSession session(library.entry("VSTPluginMain"));
        if (!session.valid()) {
            std::printf("FAIL %s/identity: no effect to inspect\n", tag.c_str());
            return failures + 1;
        }
        failures += checkIdentity(session, *edition, tag);
        failures += checkChunk(session, *edition, tag);
        failures += checkParameters(session, *edition, tag);
    }
    std::fflush(stdout);
    return failures;
}

}  // namespace ferrox::probe
