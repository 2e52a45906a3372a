// A small LV2 host over Debian's lilv for the tests and the bench: loads the built bundle, makes an
// instance of one of its plug-ins with every port connected, and runs it on stereo float buffers.
#pragma once

#include <lilv/lilv.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lv2test {

// The bundle's lilv world; loaded once per process.
class World {
  public:
    static World& instance();
    LilvWorld* world() const { return world_; }
    const LilvPlugin* plugin(const std::string& uri) const;
    // A node for a URI, owned by the world object.
    const LilvNode* uri(const std::string& text);

  private:
    World();
    ~World();
    LilvWorld* world_;
    std::map<std::string, LilvNode*> nodes_;
};

// The host's URID map (some hosts require it; ours offers it as they do).
class UridMap {
  public:
    UridMap();
    const void* feature() const { return &feature_; }
    // The LV2_URID_Map itself.
    void* uridMap() { return &map_; }
    std::uint32_t id(const char* uri) { return map(this, uri); }

  private:
    static std::uint32_t map(void* handle, const char* uri);
    std::map<std::string, std::uint32_t> ids_;
    struct {
        void* handle;
        std::uint32_t (*map)(void*, const char*);
    } map_;
    struct {
        const char* URI;
        void* data;
    } feature_;
};

class Instance {
  public:
    Instance(const std::string& uri, double sampleRate);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool valid() const { return instance_ != nullptr; }
    std::uint32_t portCount() const { return static_cast<std::uint32_t>(values_.size()); }
    // The port index of a symbol; aborts the test process for an unknown one.
    std::uint32_t port(const std::string& symbol) const;
    float& value(std::uint32_t port) { return values_[port]; }
    float& value(const std::string& symbol) { return values_[port(symbol)]; }

    // Loads a preset (or any saved state) from the world by its URI and restores it as jalv and Ardour
    // do: lilv_state_restore with the plug-in's state interface and the port values set into this
    // instance's control buffers. False when the world has no such state.
    bool restoreState(const std::string& stateUri);

    // deactivate, then activate: what a host does around a transport reset.
    void reactivate();
    // Runs frames frames from in to out (they may be the same buffers).
    void run(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
             std::uint32_t frames);

  private:
    static void setPortValue(const char* symbol, void* self, const void* value, std::uint32_t size,
                             std::uint32_t type);
    const LilvPlugin* plugin_;
    UridMap urids_;
    LilvInstance* instance_ = nullptr;
    std::vector<float> values_;  // every control port, inputs at their defaults
};

}  // namespace lv2test
