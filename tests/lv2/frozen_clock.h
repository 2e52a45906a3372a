// Pins the clock that both editions seed their hiss generator from, so that renders with the hiss on
// compare to the bit. The test executable defines clock_gettime; the plug-ins it loads resolve their
// calls to it (the executable exports its symbols), and while frozen CLOCK_MONOTONIC stands still.
#pragma once

namespace lv2test {

// Monotonic clock at 1234.567 s from construction to destruction.
class FrozenClock {
  public:
    FrozenClock();
    ~FrozenClock();
    FrozenClock(const FrozenClock&) = delete;
    FrozenClock& operator=(const FrozenClock&) = delete;
};

}  // namespace lv2test
