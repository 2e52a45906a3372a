#!/usr/bin/python3
"""Fits the piecewise polynomials of ferrox::erf and writes dsp/math/erf_coefficients.h.

Run with Debian's python (it needs python3-mpmath):  /usr/bin/python3 tools/erf/fit_erf.py [OUT.h]

|x| in [0, 6) is cut into intervals of width 1/8; interval k covers [k/8, (k+1)/8) and is evaluated as
    erf(x) = H + (S*x + P(t)),  t = x - M,  P(t) = C0 + C1*t + ... + Cd*t^d
in double arithmetic (dsp/math/erf.h fixes the order of the operations of P).
  - below SPLIT the row has H = 0, S = 1 and P approximates erf(x) - x: the exact x carries most of the
    value, so the rounding errors of P are small against the result (and tiny x stay accurate to the last
    bit, subnormals included). The first interval has M = 0 and C0 = 0, so P(x) = x*Q(x) keeps the error
    relative to x down to the smallest x.
  - from SPLIT on, S = 0, H = erf(M) rounded to double and P approximates erf(x) - H; M is the middle of
    the interval, so t = x - M is exact (Sterbenz).
  - a final row (index 48) holds H = 1 and nothing else. |x| from SATURATION on, the first double at which
    erf rounds to 1, is replaced by 6 and lands there: erfc(SATURATION) is within 2e-15 of 2^-54, the
    midpoint below 1, closer than the polynomial could tell.
Coefficients are rounded to double one at a time, lowest first; after each rounding the higher ones are
refitted (least squares at Chebyshev nodes) to absorb its error.
"""
import os
import sys

import mpmath as mp

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "numeric_check"))
from generated_header import write_generated_header  # noqa: E402
from polynomial_fit import fit_rounded, horner, to_double  # noqa: E402

mp.mp.dps = 60

WIDTH = mp.mpf(1) / 8
INTERVALS = 48          # [0, 6)
SPLIT = 6               # intervals below index SPLIT use the H = 0, S = 1 form
DEGREE = 10
CHECK_POINTS = 600      # grid points per interval for the approximation-error report


def ulp(v):
    """Spacing of doubles at |v| (the binade of v; subnormal spacing below 2^-1022)."""
    v = abs(v)
    if v < mp.ldexp(1, -1022):
        return mp.ldexp(1, -1074)
    e = int(mp.floor(mp.log(v, 2)))
    # guard against log rounding at exact powers of two
    if mp.ldexp(1, e) > v:
        e -= 1
    if mp.ldexp(1, e + 1) <= v:
        e += 1
    return mp.ldexp(1, e - 52)


def fit_interval(f, lo, hi, first, weight=lambda t: 1):
    """The coefficients of one interval: C[0..first-1] are 0, the others fitted and rounded lowest first."""
    return fit_rounded(f, lo, hi, DEGREE, weight, {j: 0.0 for j in range(first)}, nodes_per_coefficient=4)


def saturation_point():
    """The smallest double x with erf(x) rounding to 1, i.e. erfc(x) <= 2^-54 (a tie rounds to even, 1)."""
    lo, hi = 5.0, 6.0
    half_ulp = mp.ldexp(1, -54)
    while True:
        mid = (lo + hi) / 2
        if mid in (lo, hi):
            return hi
        if mp.erfc(mid) <= half_ulp:
            hi = mid
        else:
            lo = mid


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else None
    rows = []
    worst = 0
    for k in range(INTERVALS):
        a, b = k * WIDTH, (k + 1) * WIDTH
        if k == 0:
            m, h, s = mp.mpf(0), 0.0, 1.0
            # erf(x) - x = x*Q(x): fit with C0 = 0 and the error weighted by 1/x.
            coeffs = fit_interval(lambda t: mp.erf(t) - t, a, b, 1, weight=lambda t: 1 / t)
        elif k < SPLIT:
            m, h, s = (a + b) / 2, 0.0, 1.0
            coeffs = fit_interval(lambda t: mp.erf(m + t) - (m + t), a - m, b - m, 0)
        else:
            m, s = (a + b) / 2, 0.0
            h = to_double(mp.erf(m))
            coeffs = fit_interval(lambda t: mp.erf(m + t) - h, a - m, b - m, 0)
        # approximation error in units of the result's ulp, the arithmetic exact
        err = 0
        for i in range(CHECK_POINTS + 1):
            x = a + (b - a) * i / CHECK_POINTS
            if x == 0:
                continue
            approx = h + (s * x + horner(coeffs, x - m))
            e = abs(approx - mp.erf(x)) / ulp(mp.erf(x))
            err = max(err, e)
        worst = max(worst, err)
        print(f"interval {k:2d} [{float(a):.3f}, {float(b):.3f}): approximation error {float(err):.3e} ulp",
              file=sys.stderr)
        rows.append((float(m), h, s, coeffs))
    print(f"worst approximation error {float(worst):.3e} ulp (degree {DEGREE})", file=sys.stderr)

    # the saturation row: x >= 6 is clamped to 6 and lands here
    rows.append((6.0, 1.0, 0.0, [0.0] * (DEGREE + 1)))

    saturation = saturation_point()
    print(f"erf rounds to 1 from {saturation!r} = {saturation.hex()} on", file=sys.stderr)
    if out_path:
        write_header(out_path, rows, saturation)


def write_header(path, rows, saturation):
    row_len = 3 + DEGREE + 1
    padded = row_len + (row_len % 2)
    lines = []
    lines.append(f"constexpr int kDegree = {DEGREE};")
    lines.append(f"constexpr int kIntervals = {INTERVALS};  // the row after the last is the saturation row")
    lines.append("constexpr double kStepsPerUnit = 8.0;")
    lines.append(f"constexpr double kSaturation = {saturation.hex()};  // {saturation!r}: erf rounds to 1 from here on")
    lines.append("constexpr double kClamp = 6.0;  // what |x| >= kSaturation is replaced by: the row of exact 1")
    lines.append("constexpr int kM = 0;")
    lines.append("constexpr int kH = 1;")
    lines.append("constexpr int kS = 2;")
    lines.append("constexpr int kC0 = 3;")
    lines.append(f"constexpr int kRowLength = {padded};  // even, so that a row is a whole number of pairs")
    lines.append("")
    lines.append(f"alignas(16) inline constexpr double kTable[{len(rows)}][kRowLength] = {{")
    for m, h, s, coeffs in rows:
        vals = [m, h, s] + list(coeffs) + [0.0] * (padded - row_len)
        lines.append("    {" + ", ".join(float.hex(float(v)) for v in vals) + "},")
    lines.append("};")
    write_generated_header(path, "tools/erf/fit_erf.py dsp/math/erf_coefficients.h", [
        "Piecewise polynomials of ferrox::erf over |x| in [0, 6) in steps of 1/8, one row per interval:",
        "  erf(x) = H + (S*x + P(x - M)), P(t) = C0 + C1*t + ... + Cd*t^d (evaluated as dsp/math/erf.h does).",
    ], "ferrox::erf_detail", lines)


if __name__ == "__main__":
    main()
