// The system's millisecond tick counter, 32 bits wide: elapsed times are unsigned differences, so a wrap
// of the counter is harmless.
#pragma once

#include <cstdint>

namespace ferrox::os {

std::uint32_t tickCountMs();

// Replaces the clock behind tickCountMs(), so tests can drive time; null restores the system clock.
using TickCountSource = std::uint32_t (*)();
void setTickCountSourceForTesting(TickCountSource source);

}  // namespace ferrox::os
