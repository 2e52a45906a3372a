"""Polynomial fitting in mpmath with coefficients rounded to double, shared by tools/erf/fit_erf.py and
tools/libm/fit_libm.py. The working precision is the caller's (mp.mp.dps)."""
import mpmath as mp


def to_double(v):
    return float(mp.mpf(v))


def cheb_nodes(a, b, n):
    return [(a + b) / 2 + (b - a) / 2 * mp.cos(mp.pi * (2 * i + 1) / (2 * n)) for i in range(n)]


def fit_rounded(f, lo, hi, degree, weight, fixed, nodes_per_coefficient):
    """Double coefficients c[0..degree] of sum c_j t^j ~ f(t) on [lo, hi]; c[j] for j in `fixed` is given.

    The free coefficients are rounded to double one at a time, lowest first. Each step is a weighted
    least-squares fit at nodes_per_coefficient * (degree + 1) Chebyshev nodes (close to minimax for smooth
    f) of what the coefficients known so far leave over; only its lowest coefficient is kept, so that the
    higher ones absorb its rounding."""
    nodes = cheb_nodes(lo, hi, nodes_per_coefficient * (degree + 1))
    coeffs = [None] * (degree + 1)
    for j, v in fixed.items():
        coeffs[j] = v
    for k in range(degree + 1):
        if coeffs[k] is not None:
            continue
        free = [j for j in range(k, degree + 1) if coeffs[j] is None]
        rows, rhs = [], []
        for t in nodes:
            known = sum(mp.mpf(coeffs[j]) * t ** j for j in range(degree + 1) if coeffs[j] is not None)
            w = weight(t)
            rows.append([w * t ** j for j in free])
            rhs.append(w * (f(t) - known))
        sol, _ = mp.qr_solve(mp.matrix(rows), mp.matrix(rhs))
        coeffs[k] = to_double(sol[0])
    return coeffs


def horner(coeffs, t):
    p = mp.mpf(coeffs[-1])
    for c in reversed(coeffs[:-1]):
        p = c + t * p
    return p
