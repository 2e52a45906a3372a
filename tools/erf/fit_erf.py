#!/usr/bin/python3
"""Fits the piecewise polynomials of ferrox::erf and writes dsp/erf_coefficients.h.

Run with Debian's python (it needs python3-mpmath):  /usr/bin/python3 tools/erf/fit_erf.py [OUT.h]

|x| in [0, 6) is cut into intervals of width 1/8; interval k covers [k/8, (k+1)/8) and is evaluated as
    erf(x) = H + (S*x + P(t)),  t = x - M,  P(t) = C0 + C1*t + ... + Cd*t^d
in double arithmetic (dsp/erf.h fixes the order of the operations of P).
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
import sys
import mpmath as mp

mp.mp.dps = 60

WIDTH = mp.mpf(1) / 8
INTERVALS = 48          # [0, 6)
SPLIT = 6               # intervals below index SPLIT use the H = 0, S = 1 form
DEGREE = 10
CHECK_POINTS = 600      # grid points per interval for the approximation-error report


def to_double(v):
    return float(mp.mpf(v))


def cheb_nodes(a, b, n):
    return [(a + b) / 2 + (b - a) / 2 * mp.cos(mp.pi * (2 * i + 1) / (2 * n)) for i in range(n)]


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


def fit_rounded(f, lo, hi, first, degree, weight=lambda t: 1):
    """Double coefficients C[first..degree] of sum C_j t^j ~ f(t) on [lo, hi], rounded lowest first.

    Each step is a weighted least-squares fit at Chebyshev nodes (close to minimax for smooth f) of what
    the coefficients rounded so far leave over; only its lowest coefficient is kept."""
    nodes = cheb_nodes(lo, hi, 4 * (degree + 1))
    coeffs = [0.0] * (degree + 1)
    for k in range(first, degree + 1):
        rows, rhs = [], []
        for t in nodes:
            fixed = sum(mp.mpf(coeffs[j]) * t ** j for j in range(first, k))
            w = weight(t)
            rows.append([w * t ** j for j in range(k, degree + 1)])
            rhs.append(w * (f(t) - fixed))
        sol, _ = mp.qr_solve(mp.matrix(rows), mp.matrix(rhs))
        coeffs[k] = to_double(sol[0])
    return coeffs


def horner(coeffs, t):
    p = mp.mpf(coeffs[-1])
    for c in reversed(coeffs[:-1]):
        p = c + t * p
    return p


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
            coeffs = fit_rounded(lambda t: mp.erf(t) - t, a, b, 1, DEGREE, weight=lambda t: 1 / t)
        elif k < SPLIT:
            m, h, s = (a + b) / 2, 0.0, 1.0
            coeffs = fit_rounded(lambda t: mp.erf(m + t) - (m + t), a - m, b - m, 0, DEGREE)
        else:
            m, s = (a + b) / 2, 0.0
            h = to_double(mp.erf(m))
            coeffs = fit_rounded(lambda t: mp.erf(m + t) - h, a - m, b - m, 0, DEGREE)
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
    lines.append("// Generated by tools/erf/fit_erf.py; do not edit. Regenerate with:")
    lines.append("//   /usr/bin/python3 tools/erf/fit_erf.py dsp/erf_coefficients.h")
    lines.append("// Piecewise polynomials of ferrox::erf over |x| in [0, 6) in steps of 1/8, one row per interval:")
    lines.append("//   erf(x) = H + (S*x + P(x - M)), P(t) = C0 + C1*t + ... + Cd*t^d (evaluated as dsp/erf.h does).")
    lines.append("#pragma once")
    lines.append("")
    lines.append("namespace ferrox::erf_detail {")
    lines.append("")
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
    lines.append("")
    lines.append("}  // namespace ferrox::erf_detail")
    with open(path, "w") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
