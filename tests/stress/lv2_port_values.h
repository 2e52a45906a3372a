// What the LV2 real-time checks write to the control ports before each run: in round r every control
// port (the ports after the four audio ports) gets one of eight values, odd host values among them, a
// different one in each round.
#pragma once

#include <cstdint>
#include <limits>

#include "tests/lv2/lilv_host.h"

namespace stress {

inline void setEveryControlPort(lv2test::Instance& plugin, int round) {
    static constexpr float kValues[] = {-30.0f, 0.0f,   1.0f,   2.0f,
                                        70.0f,  -12.0f, 100.0f, std::numeric_limits<float>::quiet_NaN()};
    for (std::uint32_t port = 4; port < plugin.portCount(); ++port)
        plugin.value(port) = kValues[(port + static_cast<std::uint32_t>(round)) % 8];
}

}  // namespace stress
