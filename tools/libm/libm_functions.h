// The functions the libm checks go through, by name: ferrox::exp, sin, cos, tan and sinh.
#pragma once

#include "dsp/math/deterministic_math.h"

namespace ferrox::libm_check {

// Ties each enumerator to its printed label and its ferrox implementation, so that the checks can
// loop over kFunctions; the enumerator's value also enters the random seeds, so reordering changes
// the inputs drawn.
enum class Function { exp, sin, cos, tan, sinh };
inline constexpr Function kFunctions[] = {Function::exp, Function::sin, Function::cos, Function::tan,
                                          Function::sinh};

inline const char* name(Function f) {
    switch (f) {
        case Function::exp:
            return "exp";
        case Function::sin:
            return "sin";
        case Function::cos:
            return "cos";
        case Function::tan:
            return "tan";
        default:
            return "sinh";
    }
}

inline double ours(Function f, double x) {
    switch (f) {
        case Function::exp:
            return ferrox::exp(x);
        case Function::sin:
            return ferrox::sin(x);
        case Function::cos:
            return ferrox::cos(x);
        case Function::tan:
            return ferrox::tan(x);
        // Takes sinh and any value without a case, so a new enumerator needs its own case here or
        // it runs as sinh.
        default:
            return ferrox::sinh(x);
    }
}

}  // namespace ferrox::libm_check
