/*
 * Loads images from resources or PNG bytes as premultiplied pixels and hands them to a drawing
 * context with the blend each draw call needs. PNG resources go through one table of weak
 * pointers, keyed by the address and size of their bytes, so bitmaps of the same resource share
 * one decoded buffer. The bitmaps own that buffer, and its deleter removes the table entry after
 * the last one lets go. A mutex guards the table, and a shared buffer is copied before a caller
 * gets a writable pointer.
 */
#include "platform/gui/cbitmap.h"

#include <atomic>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

#include "platform/gui/cdrawcontext.h"
#include "platform/gui/stb_image_decode.h"
#include "platform/os/resource_lookup.h"

namespace VSTGUI {

namespace {
std::atomic<int> liveBitmaps{0};

using Pixels = std::vector<std::uint32_t>;

// PNG bytes decoded to premultiplied pixels (see loadFromResource); false for bytes that are no PNG.
bool decodePremultiplied(const unsigned char* data, std::size_t size, Pixels& pixels, CCoord& width,
                         CCoord& height) {
    detail::DecodedImage image;
    if (!detail::decodePng(data, size, image)) return false;
    width = image.width;
    height = image.height;
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const std::size_t channels = static_cast<std::size_t>(image.components);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const unsigned char* p = image.pixels + i * channels;
        std::uint32_t r = p[0], g = p[1], b = p[2];
        const std::uint32_t a = channels == 4 ? p[3] : 255u;
        // Opaque pixels skip the product because the shift divides by 256, not 255: 255 at A = 255
        // would come out as 254. At A = 128, 255 becomes 32640 >> 8 = 127, so a channel never
        // exceeds its alpha.
        if (a < 255u) {
            r = (r * a) >> 8;
            g = (g * a) >> 8;
            b = (b * a) >> 8;
        }
        pixels[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    detail::freeDecoded(image);
    return true;
}

// The decoded pixels of each PNG resource (by its bytes) that some bitmap holds. An entry goes with
// the last bitmap that holds it, so nothing stays decoded once every editor has closed.
struct DecodedResource {
    std::weak_ptr<Pixels> pixels;
    CCoord width = 0;
    CCoord height = 0;
};
using ResourceKey = std::pair<const unsigned char*, std::size_t>;

// The destructor clears alive, a separate static with nothing to destroy, so the flag can still be
// read after the table is gone.
struct DecodedResources {
    ~DecodedResources() { alive = false; }
    std::mutex mutex;
    std::map<ResourceKey, DecodedResource> entries;
    static inline std::atomic<bool> alive{true};
};

DecodedResources& decodedResources() {
    static DecodedResources resources;
    return resources;
}

void forgetDecoded(const ResourceKey& key) {
    if (!DecodedResources::alive.load()) return;  // a bitmap that outlives the library's statics
    DecodedResources& resources = decodedResources();
    const std::lock_guard<std::mutex> lock(resources.mutex);
    const auto it = resources.entries.find(key);
    // Between the last release and this lock, another thread can find the pointer expired, decode
    // anew and store its own buffer under the same key. Only an entry that is still expired may
    // go.
    if (it != resources.entries.end() && it->second.pixels.expired()) resources.entries.erase(it);
}

// The pixels of PNG bytes of a resource, decoded now unless a bitmap already holds them. No
// shared pointer is released while the lock is held (the last release takes it).
std::shared_ptr<Pixels> sharedDecoded(const ferrox::os::ResourceBytes& bytes, CCoord& width, CCoord& height) {
    DecodedResources& resources = decodedResources();
    const ResourceKey key(bytes.data, bytes.size);
    const std::lock_guard<std::mutex> lock(resources.mutex);
    // A key not seen yet gets an empty entry whose weak pointer locks to null, just like one whose
    // buffer was released, so both cases decode below. The lock is held through the decoding, so a
    // second caller waits and then shares the result.
    DecodedResource& entry = resources.entries[key];
    if (std::shared_ptr<Pixels> held = entry.pixels.lock()) {
        width = entry.width;
        height = entry.height;
        return held;
    }
    auto decoded = std::make_unique<Pixels>();
    if (!decodePremultiplied(bytes.data, bytes.size, *decoded, width, height)) {
        // Without this the entry made above would stay behind, as there is no buffer whose deleter
        // could remove it.
        resources.entries.erase(key);
        return nullptr;
    }
    // The deleter takes the mutex, which is not recursive, so it must not run while this function
    // holds it. It keeps the key by value because it runs after this call has ended.
    std::shared_ptr<Pixels> held(decoded.release(), [key](Pixels* released) {
        delete released;
        forgetDecoded(key);
    });
    entry.pixels = held;
    entry.width = width;
    entry.height = height;
    return held;
}

}  // namespace

int CBitmap::liveCount() { return liveBitmaps.load(); }

CBitmap::CBitmap(long id) {
    liveBitmaps.fetch_add(1);
    loadFromResource(id);
}

CBitmap::CBitmap(long id, CCoord w, CCoord h) {
    liveBitmaps.fetch_add(1);
    // The given units replace the pixel size only after a successful load and when both are
    // positive; otherwise units equal pixels, or all stay 0.
    if (loadFromResource(id) && w > 0 && h > 0) {
        unitsWidth = w;
        unitsHeight = h;
    }
}

CBitmap::CBitmap(CCoord w, CCoord h) : alpha(true) {
    liveBitmaps.fetch_add(1);
    if (w > 0 && h > 0) {
        width = unitsWidth = w;
        height = unitsHeight = h;
        pixels = std::make_shared<Pixels>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0u);
    }
}

CBitmap::~CBitmap() { liveBitmaps.fetch_sub(1); }

void CBitmap::clear() {
    width = unitsWidth = 0;
    height = unitsHeight = 0;
    alpha = false;
    pixels.reset();
    sharedPixels = false;
}

std::uint32_t* CBitmap::getPixels() {
    if (!pixels) return nullptr;
    if (sharedPixels) {  // a copy of our own before anything is written
        // Copies even for a sole holder, since the table could still hand the same buffer to a
        // later bitmap. The pointer returned is good until the next load replaces the pixels.
        pixels = std::make_shared<Pixels>(*pixels);
        sharedPixels = false;
    }
    return pixels->data();
}

bool CBitmap::loadFromResource(long id) {
    clear();
    resourceId = id;
    // Where long is wider than int, the casts below would cut a larger id down to some other id.
    if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) return false;
    ferrox::os::ResourceBytes bytes;
    if (ferrox::os::findResource(static_cast<int>(id), "PNG", bytes)) {
        CCoord w = 0, h = 0;
        if (std::shared_ptr<Pixels> decoded = sharedDecoded(bytes, w, h)) {
            pixels = std::move(decoded);
            sharedPixels = true;
            width = unitsWidth = w;
            height = unitsHeight = h;
            alpha = true;
            return true;
        }
    }
    ferrox::os::PlainBitmap plain;
    if (ferrox::os::loadPlainBitmap(static_cast<int>(id), plain)) {
        width = unitsWidth = plain.width;
        height = unitsHeight = plain.height;
        pixels = std::make_shared<Pixels>(
            plain.pixels, plain.pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        delete[] plain.pixels;
        alpha = false;
        return true;
    }
    return false;
}

bool CBitmap::sizeOfResource(long id, CCoord& w, CCoord& h) {
    w = 0;
    h = 0;
    if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) return false;
    ferrox::os::ResourceBytes bytes;
    int pngWidth = 0, pngHeight = 0;
    if (ferrox::os::findResource(static_cast<int>(id), "PNG", bytes) &&
        detail::pngSize(bytes.data, bytes.size, pngWidth, pngHeight)) {
        w = pngWidth;
        h = pngHeight;
        return true;
    }
    // A plain bitmap's size is known only by loading it; the temporary counts in liveCount until
    // this returns.
    CBitmap plain(id);
    w = plain.getWidth();
    h = plain.getHeight();
    return plain.isLoaded();
}

// These pixels belong to this bitmap alone: they bypass the table, and clear has reset
// sharedPixels, so getPixels hands them out without a copy.
bool CBitmap::loadFromPng(const unsigned char* data, std::size_t size) {
    clear();
    auto decoded = std::make_shared<Pixels>();
    CCoord w = 0, h = 0;
    if (!decodePremultiplied(data, size, *decoded, w, h)) return false;
    pixels = std::move(decoded);
    width = unitsWidth = w;
    height = unitsHeight = h;
    alpha = true;
    return true;
}

void CBitmap::draw(CDrawContext* context, const CRect& dest, const CPoint& offset) {
    if (context == nullptr || !isLoaded()) return;
    // Reads the member directly, since the non-const getPixels would give this bitmap its own copy
    // of a shared buffer just for drawing.
    context->drawImage(pixels->data(), width, height, unitsWidth, unitsHeight, dest, offset,
                       alpha ? CBlendMode::kOver : CBlendMode::kCopy);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& dest, const CPoint& offset) {
    if (context == nullptr || !isLoaded()) return;
    context->drawImage(pixels->data(), width, height, unitsWidth, unitsHeight, dest, offset,
                       CBlendMode::kColorKey, 255, packPremultiplied(transparentColor));
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& dest, const CPoint& offset,
                             unsigned char fade) {
    if (context == nullptr || !isLoaded()) return;
    context->drawImage(pixels->data(), width, height, unitsWidth, unitsHeight, dest, offset,
                       CBlendMode::kOver, fade);
}

}  // namespace VSTGUI
