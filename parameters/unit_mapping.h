// How a parameter's normalised value (0..1, what hosts store and automate) becomes a value in its own
// unit, and back. The processor, the editor and every format adapter use these same functions, so a
// value set in the unit (a format that speaks units, a typed gain, a command line) reaches the audio
// code as the very float a host would set.
#pragma once

#include <cstdint>

namespace ferrox {

enum class MappingForm : std::uint8_t {
    // unit = value * span - offset, the product and the difference each rounded to single precision.
    singleLinear,
    // unit = value * span + offset in double precision.
    doubleLinear,
    // unit = one of the steps' values: the steps passed in order, each boundary a comparison.
    steps,
};

// How the value is compared with a step boundary to pass on to the next step.
enum class Passes : std::uint8_t {
    notBelow,   // !(value < boundary): a not-a-number passes
    above,      // value > boundary
    atOrAbove,  // value >= boundary
};

struct StepBoundary {
    float value;
    Passes passes;
};

// One position of a stepped parameter: what it shows and its value in the parameter's unit.
struct Step {
    const char* label;
    float unitValue;
};

struct UnitMapping {
    MappingForm form;
    float span;                                // linear forms
    float offset;                              // linear forms
    const StepBoundary* boundaries = nullptr;  // steps form: one fewer than the steps
};

inline constexpr float clampUnit(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

// The step a value selects: boundaries are passed in order until one is not.
inline constexpr int stepIndex(const StepBoundary* boundaries, int boundaryCount, float value) {
    int step = 0;
    for (; step < boundaryCount; ++step) {
        const StepBoundary& b = boundaries[step];
        const bool passed = b.passes == Passes::notBelow ? !(value < b.value)
                            : b.passes == Passes::above  ? value > b.value
                                                         : value >= b.value;
        if (!passed) break;
    }
    return step;
}

// The linear forms' values in the unit, exactly as the processor computes them.
inline constexpr double singleLinearUnit(float value, float span, float offset) {
    const float product = value * span;
    const float unit = product - offset;
    return static_cast<double>(unit);
}

inline constexpr double doubleLinearUnit(float value, double span, double offset) {
    return static_cast<double>(value) * span + offset;
}

// From a value in the unit back to the normalised value, limited to 0..1: (unit + offset) / span in
// single precision, the inverse a typed gain has always used.
inline constexpr float singleLinearNormalised(float unit, float span, float offset) {
    return clampUnit((unit + offset) / span);
}

inline constexpr float doubleLinearNormalised(double unit, double span, double offset) {
    return clampUnit(static_cast<float>((unit - offset) / span));
}

}  // namespace ferrox
