// sin, cos and tan: x = n*pi/2 + r with r kept as a pair of doubles (|r| <= pi/4), then the sine or the
// cosine polynomial of r by the quadrant n mod 4; tan divides the two as pairs.
#include <cstdint>
#include <limits>

#include "dsp/math/deterministic_math.h"
#include "dsp/math/exact_arithmetic.h"
#include "dsp/math/math_coefficients.h"

namespace ferrox {

namespace math_detail {
namespace {

constexpr double kReductionLimit = 0x1.921fb5p+20;  // about 2^20 * pi/2: n < 2^20 keeps n * kHalfPi1,2 exact
constexpr double kSinTiny = 0x1p-26;                // below: sin rounds to x
constexpr double kTanTiny = 0x1p-27;                // below: tan rounds to x
constexpr double kCosTiny = 0x1p-27;                // below: cos rounds to 1

struct Reduced {
    DoubleDouble r;  // x - n*pi/2
    int quadrant;    // n mod 4
};

// |x| <= kReductionLimit: pi/2 in three parts, the first two exact in their products with n.
Reduced reduceSmall(double x) {
    const double nd = roundToInteger(x * kTwoOverPi);
    const double y = x - nd * kHalfPi1;  // exact (Sterbenz)
    const DoubleDouble s = twoSum(y, -(nd * kHalfPi2));
    const double lo = s.lo - nd * kHalfPi3;
    return {fastTwoSum(s.hi, lo), static_cast<int>(nd) & 3};
}

// 64 bits of a little-endian array of 32-bit limbs, starting at bit position `pos` (bits beyond are 0).
std::uint64_t bitsFrom(const std::uint32_t* limbs, int count, int pos) {
    std::uint64_t out = 0;
    for (int b = 0; b < 64; b += 32) {
        const int p = pos + b;
        const int i = p / 32;
        const int shift = p % 32;
        std::uint64_t word = 0;
        if (i < count) word = limbs[i] >> shift;
        if (shift != 0 && i + 1 < count) word |= static_cast<std::uint64_t>(limbs[i + 1]) << (32 - shift);
        out |= (word & 0xffffffffull) << b;
    }
    return out;
}

// Any finite |x| >= 2^20: x = M * 2^e with an integer M, multiplied exactly by 256 bits of 2/pi (those that
// reach the fraction and the two lowest integer bits), leaving 2/pi * x mod 4 with at least 220 fraction
// bits. The bits of 2/pi beyond the window change the result by less than 2^-170.
Reduced reduceLarge(double x) {
    const std::uint64_t b = bitsOf(x) & 0x7fffffffffffffffull;
    const int e = static_cast<int>(b >> 52) - 1075;
    const std::uint64_t m = (b & 0x000fffffffffffffull) | 0x0010000000000000ull;
    // limbs below i0 give multiples of 4 once multiplied by M * 2^e
    int i0 = (e - 1 + 31) / 32 - 1;
    if (i0 < 0) i0 = 0;
    constexpr int kWindow = 8;
    // window W = limbs i0 .. i0+7 as one integer, least significant limb first
    std::uint32_t w[kWindow];
    for (int t = 0; t < kWindow; ++t) w[t] = kTwoOverPiLimbs[i0 + kWindow - 1 - t];
    // product M * W, M in two halves of 32 and 21 bits
    std::uint32_t prod[kWindow + 2] = {};
    const std::uint64_t halves[2] = {m & 0xffffffffull, m >> 32};
    for (int h = 0; h < 2; ++h) {
        std::uint64_t carry = 0;
        for (int t = 0; t < kWindow; ++t) {
            const std::uint64_t v = halves[h] * w[t] + prod[t + h] + carry;
            prod[t + h] = static_cast<std::uint32_t>(v);
            carry = v >> 32;
        }
        for (int t = kWindow + h; carry != 0 && t < kWindow + 2; ++t) {
            const std::uint64_t v = prod[t] + carry;
            prod[t] = static_cast<std::uint32_t>(v);
            carry = v >> 32;
        }
    }
    // the binary point of M * W * 2^(e - 32(i0+8)) lies `point` bits up from the product's lowest bit
    const int point = 32 * (i0 + kWindow) - e;
    int n = static_cast<int>(bitsFrom(prod, kWindow + 2, point) & 3);
    std::uint64_t f1 = bitsFrom(prod, kWindow + 2, point - 64);   // fraction bits 2^-1 .. 2^-64
    std::uint64_t f2 = bitsFrom(prod, kWindow + 2, point - 128);  // 2^-65 .. 2^-128
    bool negative = false;
    if (f1 >> 63) {  // fraction >= 1/2: take the next multiple, r = (f - 1) * pi/2
        n = (n + 1) & 3;
        negative = true;
        f2 = ~f2 + 1;
        f1 = ~f1 + (f2 == 0 ? 1 : 0);
    }
    // normalise so that f1's top bit is set. No double lies closer than about 2^-62 to a multiple of pi/2
    // in this sense, so at least 66 significant bits remain: far more than the kernels need.
    int lead = 0;
    while (lead < 64 && (f1 >> 63) == 0) {
        f1 = (f1 << 1) | (f2 >> 63);
        f2 <<= 1;
        ++lead;
    }
    const double scale = powerOfTwo(-64 - lead);
    const double fh = static_cast<double>(f1 >> 11) * (scale * 0x1p11);  // 53 bits, exact
    const double fl = (static_cast<double>(f1 & 0x7ff) + static_cast<double>(f2 >> 11) * 0x1p-53) * scale;
    // r = f * pi/2 as a pair
    const DoubleDouble p = twoProduct(fh, kHalfPiHi);
    const DoubleDouble r = fastTwoSum(p.hi, p.lo + (fh * kHalfPiLo + fl * kHalfPiHi));
    if (negative) return {{-r.hi, -r.lo}, n};
    return {r, n};
}

Reduced reduce(double x) {
    const bool negative = (bitsOf(x) >> 63) != 0;
    const double ax = negative ? -x : x;
    if (ax <= kReductionLimit) return reduceSmall(x);
    const Reduced a = reduceLarge(ax);
    if (!negative) return a;
    return {{-a.r.hi, -a.r.lo}, (4 - a.quadrant) & 3};
}

// sin(hi + lo) = hi + tail; |hi + lo| <= pi/4 * 1.001, |lo| <= ulp(hi).
DoubleDouble sinKernel(const DoubleDouble& r) {
    const double z = r.hi * r.hi;
    const double tail = ((r.hi * z) * horner(kSinS, z)) + (r.lo - (0.5 * z) * r.lo);
    return {r.hi, tail};
}

// cos(hi + lo) = head + tail, with 1 - z/2 formed with its rounding error.
DoubleDouble cosKernel(const DoubleDouble& r) {
    const DoubleDouble z = twoProduct(r.hi, r.hi);
    const double hz = 0.5 * z.hi;
    const double head = 1.0 - hz;
    const double correction = ((1.0 - head) - hz) - 0.5 * z.lo;  // the first difference is exact
    const double hl = r.hi * r.lo;
    const double tail =
        correction + (((z.hi * z.hi) * horner(kCosC, z.hi)) - (hl - hl * (z.hi * (1.0 / 6.0))));
    return {head, tail};
}

double sum(const DoubleDouble& v) { return v.hi + v.lo; }
double negated(double v) { return -v; }

// num / den for pairs, rounded once at the end.
double divide(const DoubleDouble& num, const DoubleDouble& den) {
    const DoubleDouble n = fastTwoSum(num.hi, num.lo);
    const DoubleDouble d = fastTwoSum(den.hi, den.lo);
    const double q = n.hi / d.hi;
    const DoubleDouble p = twoProduct(q, d.hi);
    const double remainder = (((n.hi - p.hi) - p.lo) + n.lo) - q * d.lo;
    return q + remainder / d.hi;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool isFinite(double x) { return (bitsOf(x) & 0x7ff0000000000000ull) != 0x7ff0000000000000ull; }
double magnitude(double x) { return fromBits(bitsOf(x) & 0x7fffffffffffffffull); }

}  // namespace
}  // namespace math_detail

double sin(double x) {
    using namespace math_detail;
    if (!isFinite(x)) return x != x ? x + x : kNaN;
    if (magnitude(x) < kSinTiny) return x;
    const Reduced red = reduce(x);
    switch (red.quadrant) {
        case 0:
            return sum(sinKernel(red.r));
        case 1:
            return sum(cosKernel(red.r));
        case 2:
            return negated(sum(sinKernel(red.r)));
        default:
            return negated(sum(cosKernel(red.r)));
    }
}

double cos(double x) {
    using namespace math_detail;
    if (!isFinite(x)) return x != x ? x + x : kNaN;
    if (magnitude(x) < kCosTiny) return 1.0;
    const Reduced red = reduce(x);
    switch (red.quadrant) {
        case 0:
            return sum(cosKernel(red.r));
        case 1:
            return negated(sum(sinKernel(red.r)));
        case 2:
            return negated(sum(cosKernel(red.r)));
        default:
            return sum(sinKernel(red.r));
    }
}

double tan(double x) {
    using namespace math_detail;
    if (!isFinite(x)) return x != x ? x + x : kNaN;
    if (magnitude(x) < kTanTiny) return x;
    const Reduced red = reduce(x);
    const DoubleDouble s = sinKernel(red.r);
    const DoubleDouble c = cosKernel(red.r);
    if ((red.quadrant & 1) == 0) return divide(s, c);
    return negated(divide(c, s));
}

}  // namespace ferrox
