// The X11 UI as an LV2 host loads it (skipped without DISPLAY; scripts/test runs it under Xvfb): the
// UI binary that lilv names, dlopened and instantiated in a host window of ours with ui:parent,
// ui:resize and ui:touch, driven by ui:idleInterface. It reports 520 x 440, shows exactly the golden
// panel, brackets a real pointer drag with one touch pair around port writes on the knob's 1 dB
// grid, and follows port events from the host (controls and the VU needle) without writing back.
#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool, Status) that collide with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "lv2/control_ports.h"
#include "lv2/lv2_identity.h"
#include "tests/editor/editor_test_support.h"
#include "tests/lv2/lilv_host.h"

namespace {

using ferrox::lv2::editorPorts;

constexpr std::uint32_t kInputPort = 4;  // first control port: "Input"
constexpr int kWidth = 520, kHeight = 440;

struct Recorded {
    struct Write {
        std::uint32_t port;
        float value;
    };
    struct Touch {
        std::uint32_t port;
        bool grabbed;
    };
    std::vector<Write> writes;
    std::vector<Touch> touches;
    int resizeWidth = 0, resizeHeight = 0;
};

// One gesture on `port`: its grab, then its release, and no other touch.
void expectOneTouchPair(const Recorded& recorded, std::uint32_t port) {
    ASSERT_EQ(recorded.touches.size(), 2u);
    EXPECT_EQ(recorded.touches[0].port, port);
    EXPECT_TRUE(recorded.touches[0].grabbed);
    EXPECT_EQ(recorded.touches[1].port, port);
    EXPECT_FALSE(recorded.touches[1].grabbed);
}

void recordWrite(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                 const void* buffer) {
    auto* recorded = static_cast<Recorded*>(controller);
    ASSERT_EQ(format, 0u);
    ASSERT_EQ(size, sizeof(float));
    float value;
    std::memcpy(&value, buffer, sizeof value);
    recorded->writes.push_back({port, value});
}
void recordTouch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) {
    static_cast<Recorded*>(handle)->touches.push_back({port, grabbed});
}
int recordResize(LV2UI_Feature_Handle handle, int width, int height) {
    auto* recorded = static_cast<Recorded*>(handle);
    recorded->resizeWidth = width;
    recorded->resizeHeight = height;
    return 0;
}

class Lv2UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* name = std::getenv("DISPLAY");
        if (name == nullptr || *name == '\0') GTEST_SKIP() << "DISPLAY is not set";
        for (int attempt = 0; attempt < 5 && display == nullptr; ++attempt) {
            display = XOpenDisplay(nullptr);
            if (display == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ASSERT_NE(display, nullptr);
        host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, 0);
        XMapWindow(display, host);
        XSync(display, False);

        // The UI and its binary as lilv finds them in the bundle.
        const LilvPlugin* plugin = lv2test::World::instance().plugin(editorPorts().uri);
        ASSERT_NE(plugin, nullptr);
        LilvUIs* uis = lilv_plugin_get_uis(plugin);
        ASSERT_EQ(lilv_uis_size(uis), 1u);
        const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
        char* binary = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
        char* bundle = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(ui)), nullptr);
        library = dlopen(binary, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto entry =
            reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(dlsym(library, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_STREQ(descriptor->URI, lilv_node_as_uri(lilv_ui_get_uri(ui)));
        EXPECT_EQ(entry(1), nullptr);

        touchFeature = {&recorded, recordTouch};
        resizeFeature = {&recorded, recordResize};
        const LV2_Feature parent = {LV2_UI__parent,
                                    reinterpret_cast<void*>(static_cast<std::uintptr_t>(host))};
        const LV2_Feature touch = {LV2_UI__touch, &touchFeature};
        const LV2_Feature resize = {LV2_UI__resize, &resizeFeature};
        // The host's scale factor, when the test gives one, as an instantiation option.
        const LV2_Feature map = {LV2_URID__map, &uridMap};
        const float factor = static_cast<float>(scaleFactor);
        const LV2_Options_Option options[] = {{LV2_OPTIONS_INSTANCE, 0, uridOf(LV2_UI__scaleFactor),
                                               sizeof factor, uridOf(LV2_ATOM__Float), &factor},
                                              {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        const LV2_Feature optionsFeature = {LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
        const LV2_Feature* features[] = {&parent, &touch, &resize, nullptr, nullptr, nullptr};
        if (scaleFactor > 0.0) {
            features[3] = &map;
            features[4] = &optionsFeature;
        }
        LV2UI_Widget widget = nullptr;
        handle = descriptor->instantiate(descriptor, editorPorts().uri, bundle, recordWrite, &recorded,
                                         &widget, features);
        lilv_free(binary);
        lilv_free(bundle);
        lilv_uis_free(uis);
        ASSERT_NE(handle, nullptr);
        child = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(widget));
        ASSERT_NE(child, 0u);
        idle = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idle, nullptr);
    }
    void TearDown() override {
        if (handle != nullptr) descriptor->cleanup(handle);
        if (display == nullptr) return;
        XDestroyWindow(display, host);
        XCloseDisplay(display);
    }

    void idleFor(int passes) {
        for (int i = 0; i < passes; ++i) {
            XSync(display, False);
            EXPECT_EQ(idle->idle(handle), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::vector<std::uint32_t> screenshot() {
        XSync(display, False);
        XImage* image = XGetImage(display, child, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (image == nullptr) return {};
        std::vector<std::uint32_t> out;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                out.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xffffffu);
        XDestroyImage(image);
        return out;
    }
    // Idles until the window shows `expected` (or gives up), then answers the count of differing pixels.
    int differenceAfterIdle(const std::vector<std::uint32_t>& expected) {
        int differ = -1;
        for (int attempt = 0; attempt < 100 && differ != 0; ++attempt) {
            idleFor(1);
            const std::vector<std::uint32_t> shown = screenshot();
            differ = shown.size() == expected.size() ? 0 : kWidth * kHeight;
            for (std::size_t i = 0; i < shown.size() && i < expected.size(); ++i)
                differ += shown[i] != expected[i];
        }
        return differ;
    }
    // The count of pixels that differ from `expected` after a few idle passes.
    int differenceNow(const std::vector<std::uint32_t>& expected) {
        idleFor(5);
        const std::vector<std::uint32_t> shown = screenshot();
        int differ = shown.size() == expected.size() ? 0 : kWidth * kHeight;
        for (std::size_t i = 0; i < shown.size() && i < expected.size(); ++i)
            differ += shown[i] != expected[i];
        return differ;
    }
    std::vector<std::uint32_t> golden() {
        editortest::Image image;
        EXPECT_TRUE(editortest::readPng(std::string(FERROX_EDITOR_GOLDEN_DIR) + "/panel_default.png", image));
        return image.rgb;
    }
    void portEvent(std::uint32_t port, float value) {
        descriptor->port_event(handle, port, sizeof value, 0, &value);
    }
    // A real pointer event at a point of the UI's window.
    void pointer(int x, int y) {
        int rootX = 0, rootY = 0;
        ::Window ignored;
        XTranslateCoordinates(display, child, DefaultRootWindow(display), x, y, &rootX, &rootY, &ignored);
        XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
        XFlush(display);
        idleFor(2);
    }
    void key(KeySym symbol) {
        const KeyCode code = XKeysymToKeycode(display, symbol);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
        idleFor(2);
    }
    void button(bool down) {
        XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
        XFlush(display);
        idleFor(2);
    }

    // A URID map of its own: each URI gets the next number.
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) {
        auto* uris = static_cast<std::vector<std::string>*>(handle);
        for (std::size_t i = 0; i < uris->size(); ++i)
            if ((*uris)[i] == uri) return static_cast<LV2_URID>(i + 1);
        uris->push_back(uri);
        return static_cast<LV2_URID>(uris->size());
    }
    LV2_URID uridOf(const char* uri) { return mapUri(&mappedUris, uri); }

    double scaleFactor = 0.0;  // set before SetUp by a test at another scale
    std::vector<std::string> mappedUris;
    LV2_URID_Map uridMap{&mappedUris, mapUri};
    Display* display = nullptr;
    ::Window host = 0, child = 0;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    Recorded recorded;
    LV2UI_Touch touchFeature{};
    LV2UI_Resize resizeFeature{};
};

TEST_F(Lv2UiTest, ReportsItsSizeAndShowsTheGoldenPanel) {
    EXPECT_EQ(recorded.resizeWidth, kWidth);
    EXPECT_EQ(recorded.resizeHeight, kHeight);
    ::Window root = 0, parentOfChild = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, child, &root, &parentOfChild, &children, &count);
    if (children != nullptr) XFree(children);
    EXPECT_EQ(parentOfChild, host);
    EXPECT_EQ(differenceAfterIdle(golden()), 0) << "pixels differ from the golden panel";
    EXPECT_TRUE(recorded.writes.empty());
}

class Lv2UiAtTwiceTheScaleTest : public Lv2UiTest {
  protected:
    void SetUp() override {
        scaleFactor = 2.0;
        Lv2UiTest::SetUp();
    }
};

// ui:scaleFactor 2: a 1040 x 880 widget, asked for by ui:resize, showing the 2x panel (the part of it
// that the 520 x 440 host window shows).
TEST_F(Lv2UiAtTwiceTheScaleTest, MakesAWidgetOfTwiceTheSizeWithThe2xPanel) {
    EXPECT_EQ(recorded.resizeWidth, 2 * kWidth);
    EXPECT_EQ(recorded.resizeHeight, 2 * kHeight);
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    ASSERT_NE(XGetGeometry(display, child, &root, &x, &y, &width, &height, &border, &depth), 0);
    EXPECT_EQ(width, 2u * kWidth);
    EXPECT_EQ(height, 2u * kHeight);
    editortest::Image panel;
    ASSERT_TRUE(editortest::readPng(std::string(FERROX_EDITOR_GOLDEN_DIR) + "/panel_default_x2.png", panel));
    ASSERT_EQ(panel.width, 2 * kWidth);
    std::vector<std::uint32_t> corner;
    for (int row = 0; row < kHeight; ++row)
        for (int col = 0; col < kWidth; ++col)
            corner.push_back(
                panel.rgb[static_cast<std::size_t>(row) * static_cast<std::size_t>(panel.width) + col]);
    EXPECT_EQ(differenceAfterIdle(corner), 0) << "pixels differ from the 2x golden panel";
}

TEST_F(Lv2UiTest, ADragSendsOneTouchPairAroundPortWritesOnTheGrid) {
    ASSERT_EQ(differenceAfterIdle(golden()), 0);
    const int x = 70, y = 107;  // the middle of the "Input" knob
    pointer(x, y);
    button(true);
    for (int step = 1; step <= 8; ++step) pointer(x, y - 10 * step);
    button(false);
    idleFor(3);

    ASSERT_NO_FATAL_FAILURE(expectOneTouchPair(recorded, kInputPort));
    ASSERT_FALSE(recorded.writes.empty());
    float previous = 0.0f;
    for (const Recorded::Write& write : recorded.writes) {
        EXPECT_EQ(write.port, kInputPort);
        EXPECT_NEAR(write.value, std::round(write.value), 1e-4f) << "off the 1 dB grid";
        EXPECT_GT(write.value, previous);
        previous = write.value;
    }
    // 80 pixels up at 10 pixels a step.
    EXPECT_NEAR(recorded.writes.back().value, 8.0f, 1e-4f);
}

// A click on a switch position is one gesture too, and writes the position's scale point.
TEST_F(Lv2UiTest, ASwitchClickSendsOneTouchPairAndTheScalePoint) {
    ASSERT_EQ(differenceAfterIdle(golden()), 0);
    const std::uint32_t curvePort = kInputPort + 2;  // "EQ Curve": NAB, IEC, AES left to right
    pointer(245, 250);
    button(true);
    button(false);
    idleFor(3);
    ASSERT_NO_FATAL_FAILURE(expectOneTouchPair(recorded, curvePort));
    ASSERT_EQ(recorded.writes.size(), 1u);
    EXPECT_EQ(recorded.writes[0].port, curvePort);
    EXPECT_EQ(recorded.writes[0].value, 0.0f);  // NAB
}

// A gain typed into the field under the "Input" knob reaches the port as that gain, with no gesture:
// the user held no control.
TEST_F(Lv2UiTest, ATypedGainIsWrittenWithoutATouch) {
    ASSERT_EQ(differenceAfterIdle(golden()), 0);
    pointer(125, 155);  // the "Input" gain field
    button(true);
    button(false);
    key(XK_minus);
    key(XK_7);
    key(XK_Return);
    idleFor(3);
    ASSERT_FALSE(recorded.writes.empty());
    EXPECT_EQ(recorded.writes.back().port, kInputPort);
    EXPECT_EQ(recorded.writes.back().value, -7.0f);
    EXPECT_TRUE(recorded.touches.empty());
}

TEST_F(Lv2UiTest, FollowsTheHostsPortChangesWithoutWritingBack) {
    const std::vector<std::uint32_t> panel = golden();
    ASSERT_EQ(differenceAfterIdle(panel), 0);
    portEvent(kInputPort, 24.0f);
    portEvent(kInputPort + 2, 0.0f);  // "EQ Curve" to NAB
    EXPECT_GT(differenceNow(panel), 0);
    portEvent(kInputPort, 0.0f);
    portEvent(kInputPort + 2, 1.0f);
    EXPECT_EQ(differenceAfterIdle(panel), 0);

    // The needle follows the VU port, the LED the peak port.
    const std::uint32_t vuPort = kInputPort + static_cast<std::uint32_t>(editorPorts().controlCount);
    portEvent(vuPort, 0.1f);
    portEvent(vuPort + 1, 1.5f);
    EXPECT_GT(differenceNow(panel), 0);
    portEvent(vuPort, 0.0f);
    EXPECT_TRUE(recorded.writes.empty());
    EXPECT_TRUE(recorded.touches.empty());
}

// A port value between a switch's positions shows the position the plug-in reads in it (a toggle on
// above zero, an enumeration's nearest scale point), as the panel at that position's value does.
TEST_F(Lv2UiTest, ShowsThePositionThePluginReadsBetweenScalePoints) {
    ASSERT_EQ(differenceAfterIdle(golden()), 0);
    const struct {
        std::uint32_t control;  // the parameter index
        float between, position, other;
    } cases[] = {
        {16, 0.3f, 1.0f, 0.0f},        // "Anarchy": on
        {14, 0.2f, 1.0f, 0.0f},        // "Hiss On": on
        {2, 1.5f, 2.0f, 1.0f},         // "EQ Curve": AES
        {12, 0.3f, 0.0f, 1.0f},        // "VU Path": input
        {13, 0.4f, 0.0f, 1.0f},        // "HB Attn": 0 dB
        {10, -13.0f, -12.0f, -14.0f},  // "VU Ref": -12 dB (halfway: the larger)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        const std::uint32_t port = kInputPort + c.control;
        const float before = editorPorts().controls[c.control].defaultValue;
        portEvent(port, c.position);
        idleFor(5);
        const std::vector<std::uint32_t> atPosition = screenshot();
        portEvent(port, c.other);
        EXPECT_GT(differenceNow(atPosition), 0);
        portEvent(port, c.between);
        EXPECT_EQ(differenceAfterIdle(atPosition), 0);
        portEvent(port, before);
    }
    EXPECT_TRUE(recorded.writes.empty());
}

}  // namespace
