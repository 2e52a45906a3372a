// Resources of the library by id and type: on Windows the module's own resources, everywhere the
// tables of bytes that were linked in (resources/ embeds the skin this way on Linux).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ferrox::os {

struct EmbeddedResource {
    int id;
    const char* type;  // e.g. "PNG"
    const unsigned char* data;
    std::size_t size;
};

struct ResourceBytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// Makes a table findable; the table must outlive its registration. At most a few tables at a time
// (false when full). Registered tables are searched before the module's own resources, the latest
// registration first.
bool registerEmbeddedResources(const EmbeddedResource* table, std::size_t count);
void unregisterEmbeddedResources(const EmbeddedResource* table);

// Finds resource `id` of `type` (type compared exactly). The bytes stay valid for the lifetime of the
// library (or of the registration).
bool findResource(int id, const char* type, ResourceBytes& out);

// A plain (non-PNG) bitmap resource as 32-bit 0xAARRGGBB words with A = 255, rows top first.
// Only Windows has such resources; elsewhere this answers false.
struct PlainBitmap {
    std::uint32_t* pixels = nullptr;  // allocated with new[]; the caller deletes it
    int width = 0;
    int height = 0;
};
bool loadPlainBitmap(int id, PlainBitmap& out);

}  // namespace ferrox::os
