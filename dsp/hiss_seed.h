// Seeds of the hiss generators: the tick count at construction, and for every instance after the
// first of a process the tick count's sequence advanced by a distinct, widely spaced number of draws,
// so that instances created within one tick still hiss independently.
#pragma once

#include <cstdint>

namespace ferrox {

// The generator's state `draws` draws on from `state` (modulo 2^32 draws, its full period).
std::uint32_t advanceHiss(std::uint32_t state, std::uint32_t draws);

// Draws between the sequences of consecutive instances: 2^32 divided by the golden ratio, so that
// any number of instances lie far apart on the one cycle of the generator.
inline constexpr std::uint32_t hissInstanceSpacing = 2654435769u;

// The seed of instance number `instance` of a process (0 for the first) created at `tickCount`.
std::uint32_t hissSeed(std::uint32_t tickCount, std::uint32_t instance);

// The seed for a new instance: hissSeed with the number of instances seeded so far in this process.
// Any thread.
std::uint32_t nextInstanceHissSeed(std::uint32_t tickCount);
// The number the next instance will get.
std::uint32_t hissInstancesSeeded();

}  // namespace ferrox
