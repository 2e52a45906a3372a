#!/usr/bin/python3
"""Fits the polynomials and tables of ferrox::exp, sin, cos, tan and sinh; writes dsp/math/math_coefficients.h.

Run with Debian's python (it needs python3-mpmath):  /usr/bin/python3 tools/libm/fit_libm.py [OUT.h]

  exp   x = k*ln2/128 + r, |r| <= ln2/256; exp(x) = 2^(k/128) * (1 + r + r^2*Q(r)),
        Q(r) = 1/2 + E3*r + ... (1/2 exact). 2^(j/128) is held as a pair hi + lo.
  sin   on |r| <= pi/4 (after reduction by pi/2): sin(r) = r + r*z*S(z), z = r^2.
  cos   cos(r) = 1 - z/2 + z*z*C(z).
  sinh  on |x| < 1: sinh(x) = x + x*z*H(z); above 1 it is built from exp.
Every polynomial is evaluated by Horner's rule in double. Coefficients are rounded to double one at a time,
lowest first, and the higher ones refitted (least squares at Chebyshev nodes, weighted for relative error)
to absorb each rounding. The report gives each fit's error relative to the function it stands for.
"""
import os
import sys

import mpmath as mp

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "numeric_check"))
from generated_header import write_generated_header  # noqa: E402
from polynomial_fit import fit_rounded, horner, to_double  # noqa: E402

mp.mp.dps = 80

LN2_OVER_N = mp.log(2) / 128
EXP_R = LN2_OVER_N / 2 * mp.mpf("1.01")      # a little beyond ln2/256 for the rounding of k*ln2/128
TRIG_R = mp.pi / 4 * mp.mpf("1.001")          # a little beyond pi/4 for the reduction's rounding
SINH_X = mp.mpf("1.0")


def max_rel_error(approx, exact, lo, hi, n=4000):
    worst = 0
    for i in range(n + 1):
        t = lo + (hi - lo) * i / n
        e = exact(t)
        if e == 0:
            continue
        worst = max(worst, abs(approx(t) - e) / abs(e))
    return worst


def report(name, err):
    print(f"{name}: relative approximation error {float(err):.3e} = 2^{float(mp.log(err, 2)):.1f}", file=sys.stderr)


def fit_exp():
    # Q(r) = (e^r - 1 - r) / r^2, Q(0) = 1/2
    q = lambda r: (mp.exp(r) - 1 - r) / r ** 2 if r != 0 else mp.mpf(1) / 2
    coeffs = fit_rounded(q, -EXP_R, EXP_R, 4, lambda r: 1, {0: 0.5}, nodes_per_coefficient=6)
    err = max_rel_error(lambda r: 1 + r + r * r * horner(coeffs, r), mp.exp, -EXP_R, EXP_R)
    report("exp  1 + r + r^2 Q(r)", err)
    return coeffs


def fit_odd_or_even(name, g, zmax, degree, whole, exact):
    """Fit of g(z) on z in [0, zmax] whose error matters relative to whole(z, G) ~ exact(sqrt z)."""
    coeffs = fit_rounded(g, mp.mpf(0), zmax, degree, lambda z: 1, {}, nodes_per_coefficient=6)
    err = max_rel_error(lambda r: whole(r, horner(coeffs, r * r)), exact, mp.mpf(2) ** -20, mp.sqrt(zmax))
    report(name, err)
    return coeffs


def series_safe(f, series0):
    return lambda z: f(z) if z > mp.mpf(10) ** -30 else series0


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else None
    exp_q = fit_exp()
    sin_s = fit_odd_or_even("sin  r + r z S(z)",
                            series_safe(lambda z: (mp.sin(mp.sqrt(z)) - mp.sqrt(z)) / mp.sqrt(z) ** 3, -mp.mpf(1) / 6),
                            TRIG_R ** 2, 6, lambda r, s: r + r * r * r * s, mp.sin)
    cos_c = fit_odd_or_even("cos  1 - z/2 + z^2 C(z)",
                            series_safe(lambda z: (mp.cos(mp.sqrt(z)) - 1 + z / 2) / z ** 2, mp.mpf(1) / 24),
                            TRIG_R ** 2, 5, lambda r, c: 1 - r * r / 2 + r ** 4 * c, mp.cos)
    sinh_h = fit_odd_or_even("sinh x + x z H(z)",
                             series_safe(lambda z: (mp.sinh(mp.sqrt(z)) - mp.sqrt(z)) / mp.sqrt(z) ** 3, mp.mpf(1) / 6),
                             SINH_X ** 2, 6, lambda r, h: r + r * r * r * h, mp.sinh)

    table = []
    for j in range(128):
        v = mp.mpf(2) ** (mp.mpf(j) / 128)
        hi = to_double(v)
        lo = to_double(v - hi)
        table.append((hi, lo))

    # ln2/128 and pi/2 in parts: the leading parts short enough that their products with the integer
    # multiple stay exact (k < 2^18 for exp, n < 2^20 for the trigonometric reduction).
    ln2_hi = to_double(mp.floor(LN2_OVER_N * mp.mpf(2) ** (35 + 7)) / mp.mpf(2) ** (35 + 7))
    ln2_lo = to_double(LN2_OVER_N - ln2_hi)
    half_pi = mp.pi / 2
    p1 = to_double(mp.floor(half_pi * mp.mpf(2) ** 32) / mp.mpf(2) ** 32)       # 33 bits
    p2 = to_double(mp.floor((half_pi - p1) * mp.mpf(2) ** 65) / mp.mpf(2) ** 65)  # the next 33 bits
    p3 = to_double(half_pi - p1 - p2)
    constants = {
        "kExpInvLn2N": (to_double(128 / mp.log(2)), "128/ln2"),
        "kExpLn2NHi": (ln2_hi, "ln2/128, leading 35 bits"),
        "kExpLn2NLo": (ln2_lo, "ln2/128 - kExpLn2NHi"),
        "kTwoOverPi": (to_double(2 / mp.pi), "2/pi"),
        "kHalfPi1": (p1, "pi/2, leading 33 bits"),
        "kHalfPi2": (p2, "the next 33 bits"),
        "kHalfPi3": (p3, "pi/2 - kHalfPi1 - kHalfPi2"),
    }
    print(f"pi/2 in parts leaves {float(abs(half_pi - p1 - p2 - p3)):.3e}; ln2/128 in parts leaves "
          f"{float(abs(LN2_OVER_N - ln2_hi - ln2_lo)):.3e}", file=sys.stderr)
    # 2/pi as 32-bit limbs, most significant first: limb i holds the bits of weight 2^-(32i+1) .. 2^-(32i+32),
    # enough for the reduction of the largest doubles (2^1024 needs about 1024 + 53 + 170 bits).
    limbs = []
    with mp.workdps(450):  # 40 limbs are 1280 bits
        rest = 2 / mp.pi
        for _ in range(40):
            rest *= mp.mpf(2) ** 32
            limb = int(mp.floor(rest))
            limbs.append(limb)
            rest -= limb
    half_pi_hi = to_double(half_pi)
    constants["kHalfPiHi"] = (half_pi_hi, "pi/2 rounded")
    constants["kHalfPiLo"] = (to_double(half_pi - half_pi_hi), "pi/2 - kHalfPiHi")
    if out_path:
        write_header(out_path, exp_q, sin_s, cos_c, sinh_h, table, constants, limbs)


def write_header(path, exp_q, sin_s, cos_c, sinh_h, table, constants, limbs):
    h = lambda v: float.hex(float(v))
    lines = []
    for name, (v, what) in constants.items():
        lines.append(f"constexpr double {name} = {h(v)};  // {what}")
    lines.append("")

    def poly(name, what, coeffs):
        lines.append(f"// {what}")
        lines.append(f"constexpr double {name}[{len(coeffs)}] = {{" + ", ".join(h(c) for c in coeffs) + "};")

    poly("kExpQ", "exp(r) = 1 + r + r^2 Q(r), |r| <= ln2/256", exp_q)
    poly("kSinS", "sin(r) = r + r z S(z), z = r^2, |r| <= pi/4", sin_s)
    poly("kCosC", "cos(r) = 1 - z/2 + z^2 C(z), |r| <= pi/4", cos_c)
    poly("kSinhH", "sinh(x) = x + x z H(z), |x| < 1", sinh_h)
    lines.append("")
    lines.append("// 2^(j/128) = hi + lo, j = 0..127")
    lines.append("constexpr double kExp2Table[128][2] = {")
    for hi, lo in table:
        lines.append(f"    {{{h(hi)}, {h(lo)}}},")
    lines.append("};")
    lines.append("")
    lines.append("// 2/pi in 32-bit limbs, most significant first: limb i has the weights 2^-(32i+1) .. 2^-(32i+32)")
    lines.append(f"constexpr unsigned kTwoOverPiLimbs[{len(limbs)}] = {{")
    for i in range(0, len(limbs), 6):
        lines.append("    " + " ".join(f"0x{v:08x}u," for v in limbs[i:i + 6]))
    lines.append("};")
    write_generated_header(path, "tools/libm/fit_libm.py dsp/math/math_coefficients.h", [
        "Polynomial coefficients (lowest power first, evaluated by Horner's rule) and tables of",
        "ferrox::exp, sin, cos, tan and sinh (dsp/math/deterministic_math.cpp).",
    ], "ferrox::math_detail", lines)


if __name__ == "__main__":
    main()
