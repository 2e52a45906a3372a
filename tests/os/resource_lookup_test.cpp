// Resources by id and type: registered tables, the order of lookup, and the skin linked into Linux
// builds.
#include "platform/os/resource_lookup.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/gui/cbitmap.h"

using ferrox::os::EmbeddedResource;
using ferrox::os::ResourceBytes;

namespace {

// The three arrays differ in length, so the size a lookup returns tells which entry it found.
const unsigned char kOne[] = {1};
const unsigned char kTwo[] = {2, 2};
const unsigned char kThree[] = {3, 3, 3};

TEST(ResourceLookup, FindsByIdAndExactTypeLatestTableFirst) {
    const EmbeddedResource older[] = {{7, "PNG", kOne, sizeof(kOne)}, {8, "PNG", kTwo, sizeof(kTwo)}};
    const EmbeddedResource newer[] = {{7, "PNG", kThree, sizeof(kThree)}, {7, "BMP", kTwo, sizeof(kTwo)}};
    ASSERT_TRUE(ferrox::os::registerEmbeddedResources(older, 2));
    ASSERT_TRUE(ferrox::os::registerEmbeddedResources(newer, 2));
    struct Case {
        int id;
        const char* type;
        bool found;
        std::size_t size;
    };
    // Id and type must match in one entry: 8 exists only as "PNG", so 8 with "BMP" misses, and
    // "png" misses because case counts.
    const Case cases[] = {
        {7, "PNG", true, 3},  // the later table wins
        {8, "PNG", true, 2},  {7, "BMP", true, 2},  {7, "png", false, 0},
        {8, "BMP", false, 0}, {9, "PNG", false, 0}, {7, nullptr, false, 0},
    };
    for (const Case& c : cases) {
        ResourceBytes bytes;
        EXPECT_EQ(ferrox::os::findResource(c.id, c.type, bytes), c.found)
            << c.id << (c.type ? c.type : "null");
        // Each pass starts with a fresh ResourceBytes, so a miss must leave its size at 0.
        EXPECT_EQ(bytes.size, c.size) << c.id;
    }
    // Removing the later table uncovers the entry it hid: id 7 "PNG" goes from kThree back to
    // kOne. Comparing pointers shows that the lookup hands out the registered bytes themselves,
    // not a copy.
    ferrox::os::unregisterEmbeddedResources(newer);
    ResourceBytes bytes;
    ASSERT_TRUE(ferrox::os::findResource(7, "PNG", bytes));
    EXPECT_EQ(bytes.data, kOne);
    ferrox::os::unregisterEmbeddedResources(older);
    EXPECT_FALSE(ferrox::os::findResource(7, "PNG", bytes));
    EXPECT_FALSE(ferrox::os::registerEmbeddedResources(nullptr, 0));
}

TEST(ResourceLookup, RegistrationIsBoundedAndReportsAFullTable) {
    const EmbeddedResource table[] = {{1, "PNG", kOne, sizeof(kOne)}};
    // Unregistering goes by the table's address, so each registration needs a copy of its own; the
    // vector gets its full length here and the addresses stay put.
    std::vector<std::array<EmbeddedResource, 1>> copies(20, {table[0]});
    int accepted = 0;
    for (auto& copy : copies) accepted += ferrox::os::registerEmbeddedResources(copy.data(), 1) ? 1 : 0;
    // The exact capacity is left open: 1 to 19 accepted tables pass.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, 20);
    // This also passes in the tables that were refused, which must do no harm.
    for (auto& copy : copies) ferrox::os::unregisterEmbeddedResources(copy.data());
    EXPECT_TRUE(ferrox::os::registerEmbeddedResources(table, 1)) << "slots are free again";
    ferrox::os::unregisterEmbeddedResources(table);
}

TEST(ResourceLookup, NoPlainBitmapsOutsideWindows) {
    ferrox::os::PlainBitmap plain;
    EXPECT_FALSE(ferrox::os::loadPlainBitmap(101, plain));
    EXPECT_EQ(plain.pixels, nullptr);
}

TEST(SkinResources, EveryImageLoadsAtItsSize) {
    struct Case {
        long id;
        int width, height;
    };
    const Case cases[] = {{101, 520, 440},   {102, 80, 7760},   {103, 60, 5820}, {104, 40, 120},
                          {105, 190, 11700}, {106, 190, 11700}, {107, 28, 56},   {108, 40, 120},
                          {109, 40, 60},     {110, 28, 252},    {111, 40, 60}};
    for (const Case& c : cases) {
        // The bitmap is reference counted: forget() gives up the reference that new made, so both
        // sizes are read before it.
        auto* image = new VSTGUI::CBitmap(c.id);
        EXPECT_EQ(image->getWidth(), c.width) << c.id;
        EXPECT_EQ(image->getHeight(), c.height) << c.id;
        image->forget();
    }
}

}  // namespace
