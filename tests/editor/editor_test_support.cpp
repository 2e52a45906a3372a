/*
 * Surrounds a real effect with a recording host and a fixed clock, and gives the editor tests ways
 * to press, type and compare pictures. The host callback of a Deck puts automation, edit and
 * window-size calls into one list; takeHostCalls() empties it and describe() turns it into text to
 * compare. That list is shared by all Decks in the process, so a test drains it before the action
 * it wants to check. Pictures are held as 0xRRGGBB with the top byte cleared, whether they come
 * from a frame or a PNG, so the two compare directly.
 */
#include "tests/editor/editor_test_support.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

#include "editor/ferrox_tapedeck_gui.h"
#include "platform/os/tick_count.h"
#include "shell/aeffguieditor.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

using namespace VSTGUI;

namespace editortest {

namespace {

// Guards calls: the host callback and takeHostCalls() both lock it, so they may run on different
// threads.
std::mutex callsMutex;
std::vector<HostCall> calls;
// The tick source is a plain function without a context argument, so the time it returns has to
// live here, shared by all FixedTicks objects.
std::atomic<std::uint32_t> fixedNow{0};

std::uint32_t fixedTicks() { return fixedNow.load(std::memory_order_relaxed); }

// Write callback for stb: context is the vector being filled. Appending keeps it right however
// many pieces the data comes in.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::vector<unsigned char> encode(const Image& image) {
    std::vector<unsigned char> rgb;
    rgb.reserve(image.rgb.size() * 3);
    // Splits each pixel into the R, G, B byte order stb expects: 0x123456 becomes 12, 34, 56 in
    // hex. The top byte is dropped.
    for (std::uint32_t p : image.rgb) {
        rgb.push_back(static_cast<unsigned char>(p >> 16));
        rgb.push_back(static_cast<unsigned char>(p >> 8));
        rgb.push_back(static_cast<unsigned char>(p));
    }
    std::vector<unsigned char> png;
    // The last argument is the row length in bytes; rows have no padding. If stb fails it does not
    // call back, and the result stays empty, which writePng() checks for.
    stbi_write_png_to_func(appendBytes, &png, image.width, image.height, 3, rgb.data(), image.width * 3);
    return png;
}

}  // namespace

std::vector<HostCall> takeHostCalls() {
    std::lock_guard<std::mutex> lock(callsMutex);
    std::vector<HostCall> taken;
    // The swap under the lock hands over the whole list and leaves an empty one, so no call is
    // lost or returned twice.
    taken.swap(calls);
    return taken;
}

// Writes one line for each call, such as "automate 0 0.5625" or "size 1040 x 880". Automation
// values are rounded to four decimals, so smaller differences do not show in the text. What is
// neither automation, a size nor a begin prints as "end", which holds because recordingHost()
// stores just these four opcodes.
std::string describe(const std::vector<HostCall>& list) {
    std::string text;
    for (const HostCall& call : list) {
        char line[64];
        if (call.opcode == audioMasterAutomate)
            std::snprintf(line, sizeof line, "automate %d %.4f\n", call.index,
                          static_cast<double>(call.value));
        else if (call.opcode == audioMasterSizeWindow)
            std::snprintf(line, sizeof line, "size %d x %.0f\n", call.index, static_cast<double>(call.value));
        else
            std::snprintf(line, sizeof line, "%s %d\n", call.opcode == audioMasterBeginEdit ? "begin" : "end",
                          call.index);
        text += line;
    }
    return text;
}

VstIntPtr VSTCALLBACK recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void*,
                                    float opt) {
    // Makes the host answer as VST 2.4.
    if (opcode == audioMasterVersion) return 2400;
    if (opcode == audioMasterSizeWindow) {
        std::lock_guard<std::mutex> lock(callsMutex);
        // The width arrives in index and the height in value. The height fits the float field
        // exactly, as whole numbers do up to 2^24.
        calls.push_back({opcode, index, static_cast<float>(value)});
        // Tells the effect that the host accepted the new size.
        return 1;
    }
    if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit) {
        std::lock_guard<std::mutex> lock(callsMutex);
        // Only automation carries a value in opt; edit calls store 0 so that their records are the
        // same from run to run.
        calls.push_back({opcode, index, opcode == audioMasterAutomate ? opt : 0.0f});
    }
    return 0;
}

// The time is set before the source is installed, so no reader sees one left by an earlier object.
FixedTicks::FixedTicks(std::uint32_t now) {
    set(now);
    ferrox::os::setTickCountSourceForTesting(fixedTicks);
}
// Takes the fixed source away for the whole process, so two of these objects should not overlap:
// the first to go ends the fixed time for both.
FixedTicks::~FixedTicks() { ferrox::os::setTickCountSourceForTesting(nullptr); }
void FixedTicks::set(std::uint32_t now) { fixedNow.store(now, std::memory_order_relaxed); }

// Reaches the GUI through the effect's editor wrapper. The casts are to references, so an editor
// of another type throws std::bad_cast here and leaves no null pointer for a test to trip over.
Deck::Deck() : effect(new FerroxTapedeck(recordingHost)) {
    gui = &dynamic_cast<ferrox::FerroxTapedeckGUI&>(
        dynamic_cast<AEffGUIEditor&>(*effect->getEditor()).editor());
}

void press(CFrame* frame, int x, int y, long buttons) {
    CPoint p(x, y);
    frame->onMouseDown(p, buttons);
}

void moveTo(CFrame* frame, int x, int y, long buttons) {
    CPoint p(x, y);
    frame->onMouseMoved(p, buttons);
}

void release(CFrame* frame, int x, int y) {
    CPoint p(x, y);
    frame->onMouseUp(p, 0);
}

void click(CFrame* frame, int x, int y, long buttons) {
    press(frame, x, y, buttons);
    release(frame, x, y);
}

void typeInto(CFrame* frame, const CRect& field, const std::string& text) {
    // A click in the middle of the field opens it for typing.
    click(frame, field.left + field.width() / 2, field.top + field.height() / 2);
    for (char c : text) {  // the field opens with its text selected: typing replaces it
        CKeyCode key{c, VirtualKey::kNone, 0};
        // A backspace in the text is sent as the key and not as a character, so a test can delete
        // as well as type.
        if (c == '\b') key = CKeyCode{0, VirtualKey::kBack, 0};
        frame->onKeyDown(key);
    }
    // Return ends the entry and makes the field take the text.
    CKeyCode enter{0, VirtualKey::kReturn, 0};
    frame->onKeyDown(enter);
}

// Returns the first match in view order, or nullptr if there is none. Views that are not controls
// have no tag and are passed over.
CControl* controlWithTag(const CFrame* frame, long tag) {
    for (int i = 0; i < frame->getNbViews(); ++i) {
        auto* control = dynamic_cast<CControl*>(frame->getView(i));
        if (control != nullptr && control->getTag() == tag) return control;
    }
    return nullptr;
}

CHorizontalSwitch& vuRefSwitch(const ferrox::FerroxTapedeckGUI& gui) {
    auto* control = dynamic_cast<CHorizontalSwitch*>(controlWithTag(gui.getFrame(), 10));
    if (control == nullptr) std::abort();  // the layout has it; a test without it cannot go on
    return *control;
}

// Copies the frame's surface, counted in pixels and not in panel units: at 2x that is 1040 * 880 =
// 915200 values. The top byte is masked off, so comparisons see colour alone.
std::vector<std::uint32_t> pixels(const CFrame* frame) {
    const auto count =
        static_cast<std::size_t>(frame->getPixelWidth()) * static_cast<std::size_t>(frame->getPixelHeight());
    std::vector<std::uint32_t> out(frame->getPixels(), frame->getPixels() + count);
    for (std::uint32_t& p : out) p &= 0xffffffu;
    return out;
}

// Returns false, with out untouched, when the file cannot be opened or decoded.
bool readPng(const std::string& path, Image& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    // The 1 x 1 size is a placeholder; loading gives the bitmap the picture's own size.
    CBitmap decoded(1, 1);
    if (!decoded.loadFromPng(bytes.data(), bytes.size())) return false;
    out.width = decoded.getWidth();
    out.height = decoded.getHeight();
    out.rgb.assign(decoded.getPixels(),
                   decoded.getPixels() + static_cast<std::size_t>(out.width) * out.height);
    for (std::uint32_t& p : out.rgb) p &= 0xffffffu;
    return true;
}

bool writePng(const std::string& path, const Image& image) {
    const std::vector<unsigned char> png = encode(image);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // An empty encoding counts as a failure even though writing zero bytes succeeds.
    return !png.empty() && static_cast<bool>(file);
}

// Builds a one-colour PNG in memory, so a test can feed an image loader without a file on disk.
std::vector<unsigned char> solidPng(int width, int height, std::uint32_t rgb) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), rgb);
    return encode(image);
}

}  // namespace editortest
