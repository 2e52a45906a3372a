// Flushes denormals for the duration of a processing call: a decaying filter tail would otherwise
// fall into slow subnormal arithmetic. The caller's floating-point mode is restored on return.
#pragma once

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <xmmintrin.h>
#define FERROX_HAS_MXCSR 1
#endif

namespace ferrox {

class ScopedDenormalFlush {
  public:
#if FERROX_HAS_MXCSR
    ScopedDenormalFlush() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | flushToZero | denormalsAreZero); }
    ~ScopedDenormalFlush() { _mm_setcsr(saved_); }
#else
    ScopedDenormalFlush() = default;
#endif
    ScopedDenormalFlush(const ScopedDenormalFlush&) = delete;
    ScopedDenormalFlush& operator=(const ScopedDenormalFlush&) = delete;

  private:
#if FERROX_HAS_MXCSR
    static constexpr unsigned flushToZero = 0x8000u;       // results that would be subnormal become 0
    static constexpr unsigned denormalsAreZero = 0x0040u;  // subnormal operands read as 0
    unsigned saved_;
#endif
};

}  // namespace ferrox
