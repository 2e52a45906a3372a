/*
 * Finds resource bytes by id and type, first in the registered tables and then, on Windows, in the
 * module that contains this code. Registration and removal are serialised by a mutex, while
 * lookups read the slots through atomics alone. The bytes found are borrowed from the table or
 * module, whereas loadPlainBitmap hands out a new array that the caller owns.
 */
#include "platform/os/resource_lookup.h"

#include <atomic>
#include <cstring>
#include <mutex>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace ferrox::os {

namespace {

// A few slots filled at static initialisation (the linked-in skin) or by tests; lookups may come from
// any thread, so each slot is published whole: size first, then the table with release.
constexpr std::size_t kSlots = 8;
struct Slot {
    std::atomic<const EmbeddedResource*> table{nullptr};
    std::atomic<std::size_t> count{0};
};
// The slots are constant-initialised, so they are ready before any static initialiser registers a
// table.
Slot slots[kSlots];

// Registration only (static initialisation and tests); lookups take no lock.
std::mutex& registrationMutex() {
    // A function-local static is built on first use, so registration from another unit's static
    // initialiser finds the mutex constructed.
    static std::mutex mutex;
    return mutex;
}

bool findRegistered(int id, const char* type, ResourceBytes& out) {
    // Registration fills the lowest free slot and this search starts at the highest, so with slots
    // 0 and 1 filled in turn, slot 1 is asked first.
    for (std::size_t i = kSlots; i-- > 0;) {
        // The acquire pairs with the release in registerEmbeddedResources: once the table is seen,
        // the count stored before it is visible to the relaxed load below.
        const EmbeddedResource* table = slots[i].table.load(std::memory_order_acquire);
        if (table == nullptr) continue;
        const std::size_t count = slots[i].count.load(std::memory_order_relaxed);
        for (std::size_t k = 0; k < count; ++k) {
            if (table[k].id == id && table[k].type != nullptr && std::strcmp(table[k].type, type) == 0) {
                out.data = table[k].data;
                out.size = table[k].size;
                return true;
            }
        }
    }
    return false;
}

#if defined(_WIN32)
HMODULE ownModule() {
    HMODULE module = nullptr;
    // Looks the module up by this function's own address, so inside a DLL it yields the DLL and
    // not the host's executable. The reference count is left unchanged, so there is no handle to
    // release.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ownModule), &module);
    return module;
}
#endif

}  // namespace

bool registerEmbeddedResources(const EmbeddedResource* table, std::size_t count) {
    if (table == nullptr) return false;
    std::lock_guard<std::mutex> lock(registrationMutex());
    for (Slot& slot : slots) {
        if (slot.table.load(std::memory_order_relaxed) != nullptr) continue;
        // The count must be stored before the table, because a non-null table is what tells
        // lookups that the slot is filled.
        slot.count.store(count, std::memory_order_relaxed);
        slot.table.store(table, std::memory_order_release);
        return true;
    }
    return false;
}

void unregisterEmbeddedResources(const EmbeddedResource* table) {
    std::lock_guard<std::mutex> lock(registrationMutex());
    for (Slot& slot : slots) {
        // Goes through all slots, so a table registered twice disappears entirely. The old count
        // may stay, as it is rewritten before the slot is published again.
        if (slot.table.load(std::memory_order_relaxed) == table)
            slot.table.store(nullptr, std::memory_order_release);
    }
}

bool findResource(int id, const char* type, ResourceBytes& out) {
    out = ResourceBytes{};
    if (type == nullptr) return false;
    if (findRegistered(id, type, out)) return true;
#if defined(_WIN32)
    HMODULE module = ownModule();
    HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (info == nullptr) return false;
    const DWORD size = SizeofResource(module, info);
    HGLOBAL handle = LoadResource(module, info);
    // LockResource only yields a pointer into the loaded module, so nothing is unlocked or freed
    // afterwards.
    const void* data = handle != nullptr ? LockResource(handle) : nullptr;
    if (data == nullptr || size == 0) return false;
    out.data = static_cast<const unsigned char*>(data);
    out.size = size;
    return true;
#else
    return false;
#endif
}

bool loadPlainBitmap(int id, PlainBitmap& out) {
    out = PlainBitmap{};
#if defined(_WIN32)
    HBITMAP bitmap = LoadBitmapA(ownModule(), MAKEINTRESOURCEA(id));
    if (bitmap == nullptr) return false;
    BITMAP info{};
    bool ok = GetObjectA(bitmap, sizeof(info), &info) != 0 && info.bmWidth > 0 && info.bmHeight > 0;
    if (ok) {
        BITMAPINFO request{};
        request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        request.bmiHeader.biWidth = info.bmWidth;
        request.bmiHeader.biHeight = -info.bmHeight;  // rows top first
        request.bmiHeader.biPlanes = 1;
        request.bmiHeader.biBitCount = 32;
        // Uncompressed 32-bit rows need no padding, so width times height words hold the image: 3
        // x 2 pixels take 6 words.
        request.bmiHeader.biCompression = BI_RGB;
        const std::size_t count =
            static_cast<std::size_t>(info.bmWidth) * static_cast<std::size_t>(info.bmHeight);
        auto* pixels = new std::uint32_t[count];
        HDC screen = GetDC(nullptr);
        // GetDIBits returns the number of rows copied, so a partial copy counts as failure and the
        // array is deleted.
        ok = GetDIBits(screen, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels, &request,
                       DIB_RGB_COLORS) == info.bmHeight;
        ReleaseDC(nullptr, screen);
        if (ok) {
            // This format leaves the top byte unused, so opacity is set here: 0x00336699 becomes
            // 0xff336699.
            for (std::size_t i = 0; i < count; ++i) pixels[i] |= 0xff000000u;
            out.pixels = pixels;
            out.width = info.bmWidth;
            out.height = info.bmHeight;
        } else {
            delete[] pixels;
        }
    }
    // The pixels are a separate copy, so the bitmap is deleted on success and failure alike.
    DeleteObject(bitmap);
    return ok;
#else
    (void)id;
    return false;
#endif
}

}  // namespace ferrox::os
