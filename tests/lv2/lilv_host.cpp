/*
 * Hosts the built bundle's plug-ins through lilv. One process-wide world holds the bundle's data;
 * each instance looks its plug-in up there, takes defaults from it and connects its control ports
 * to its own value array. Audio buffers are connected at each run, so control values can be
 * changed between runs by writing to that array. Restoring a state writes into the same array,
 * using the URID map that was also offered to the plug-in, so both sides agree on type numbers.
 */
#include "tests/lv2/lilv_host.h"

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lv2test {

// Built on the first call and destroyed at process exit, so instances should not outlive main.
World& World::instance() {
    static World world;
    return world;
}

World::World() : world_(lilv_world_new()) {
    // Only our bundle: the machine's other plug-ins stay out of the tests.
    LilvNode* bundle = lilv_new_file_uri(world_, nullptr, FERROX_LV2_BUNDLE "/");
    lilv_world_load_specifications(world_);
    lilv_world_load_plugin_classes(world_);
    // Lilv expects a bundle URI to end in a slash, hence the "/" appended to the path above.
    lilv_world_load_bundle(world_, bundle);
    lilv_node_free(bundle);
}

// The nodes belong to the world and have to be freed before it.
World::~World() {
    for (auto& entry : nodes_) lilv_node_free(entry.second);
    lilv_world_free(world_);
}

// The result is owned by the world and must not be freed; it is null when the bundle has no such
// plug-in.
const LilvPlugin* World::plugin(const std::string& text) const {
    LilvNode* node = lilv_new_uri(world_, text.c_str());
    const LilvPlugin* found = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
    lilv_node_free(node);
    return found;
}

const LilvNode* World::uri(const std::string& text) {
    // operator[] inserts a null pointer for a new URI, and the reference lets the next line fill
    // that entry in place. Later calls return the same node.
    LilvNode*& node = nodes_[text];
    if (node == nullptr) node = lilv_new_uri(world_, text.c_str());
    return node;
}

// feature_ points to map_, and map_ to this object, so a copied or moved UridMap would still refer
// to the original.
UridMap::UridMap() : map_{this, &UridMap::map}, feature_{LV2_URID__map, &map_} {}

std::uint32_t UridMap::map(void* handle, const char* uri) {
    auto& ids = static_cast<UridMap*>(handle)->ids_;
    auto found = ids.find(uri);
    if (found != ids.end()) return found->second;
    // Numbers start at 1 because LV2 reserves 0 for "no URID": the first URI gets 1, the second 2,
    // and a repeated one its earlier number.
    const auto id = static_cast<std::uint32_t>(ids.size() + 1);
    ids.emplace(uri, id);
    return id;
}

// Either early return leaves instance_ null, which valid() reports. values_ gets its final size
// before any port is connected, since the plug-in keeps pointers into it.
Instance::Instance(const std::string& uri, double sampleRate) : plugin_(World::instance().plugin(uri)) {
    if (plugin_ == nullptr) return;
    const std::uint32_t count = lilv_plugin_get_num_ports(plugin_);
    values_.assign(count, 0.0f);
    std::vector<float> defaults(count, NAN);
    lilv_plugin_get_port_ranges_float(plugin_, nullptr, nullptr, defaults.data());
    // Ports without a default, such as audio ports, come back as NaN and start at 0.
    for (std::uint32_t i = 0; i < count; ++i) values_[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
    const LV2_Feature* features[] = {static_cast<const LV2_Feature*>(urids_.feature()), nullptr};
    instance_ = lilv_plugin_instantiate(plugin_, sampleRate, features);
    if (instance_ == nullptr) return;
    World& world = World::instance();
    const LilvNode* control = world.uri(LILV_URI_CONTROL_PORT);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Control outputs are control ports too, so what the plug-in writes to them can be read
        // from values_. Audio ports wait for run.
        if (lilv_port_is_a(plugin_, lilv_plugin_get_port_by_index(plugin_, i), control))
            lilv_instance_connect_port(instance_, i, &values_[i]);
    }
    lilv_instance_activate(instance_);
}

Instance::~Instance() {
    if (instance_ == nullptr) return;
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

// Needs a valid instance. The resource is loaded first because a bundle's own data may only point
// to the file that holds a preset's values.
bool Instance::restoreState(const std::string& stateUri) {
    LilvWorld* world = World::instance().world();
    const LilvNode* node = World::instance().uri(stateUri);
    lilv_world_load_resource(world, node);
    LilvState* state = lilv_state_new_from_world(world, static_cast<LV2_URID_Map*>(urids_.uridMap()), node);
    if (state == nullptr) return false;
    lilv_state_restore(state, instance_, &Instance::setPortValue, this, 0, nullptr);
    lilv_state_free(state);
    return true;
}

// Called by lilv for each saved port value. A type or size other than float, double or 32-bit int
// stores NaN, which equals no expected value in a comparison; an unknown symbol aborts in port().
void Instance::setPortValue(const char* symbol, void* self, const void* value, std::uint32_t size,
                            std::uint32_t type) {
    auto& instance = *static_cast<Instance*>(self);
    float x = NAN;
    if (type == instance.urids_.id(LV2_ATOM__Float) && size == sizeof(float)) {
        x = *static_cast<const float*>(value);
    } else if (type == instance.urids_.id(LV2_ATOM__Double) && size == sizeof(double)) {
        x = static_cast<float>(*static_cast<const double*>(value));
    } else if (type == instance.urids_.id(LV2_ATOM__Int) && size == sizeof(std::int32_t)) {
        x = static_cast<float>(*static_cast<const std::int32_t*>(value));
    }
    instance.values_[instance.port(symbol)] = x;
}

void Instance::reactivate() {
    lilv_instance_deactivate(instance_);
    lilv_instance_activate(instance_);
}

std::uint32_t Instance::port(const std::string& symbol) const {
    LilvNode* node = lilv_new_string(World::instance().world(), symbol.c_str());
    const LilvPort* found = lilv_plugin_get_port_by_symbol(plugin_, node);
    lilv_node_free(node);
    if (found == nullptr) {
        std::fprintf(stderr, "no port \"%s\"\n", symbol.c_str());
        // Callers index values_ with the result unchecked, so there is no usable index to return.
        std::abort();
    }
    return lilv_port_get_index(plugin_, found);
}

void Instance::run(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                   std::uint32_t frames) {
    // The audio ports are taken to be 0 to 3. They are reconnected on every call because a caller
    // rendering in blocks passes new addresses each time. The const_cast is needed because lilv
    // takes a plain void pointer for inputs and outputs alike.
    lilv_instance_connect_port(instance_, 0, const_cast<float*>(inLeft));
    lilv_instance_connect_port(instance_, 1, const_cast<float*>(inRight));
    lilv_instance_connect_port(instance_, 2, outLeft);
    lilv_instance_connect_port(instance_, 3, outRight);
    lilv_instance_run(instance_, frames);
}

}  // namespace lv2test
