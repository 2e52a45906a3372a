#!/usr/bin/python3
"""Independent reference for the pinned design coefficients in filter_designs_test.cpp.

Arithmetic (+ - * /) runs on Python floats, which are IEEE doubles rounded exactly as C++ rounds
them without contraction; tan, exp, sin, cos and sinh are evaluated by mpmath at 60 digits and
rounded once to the nearest double (the correctly rounded value the C library aims for).
Prints each coefficient as the hex pattern of its double.
"""
import struct
import mpmath

mpmath.mp.dps = 60
PI = 3.141592653589793
TWO_PI = 6.283185307179586
DB_AMP = 0.11512925464970228
DB_SQRT = 0.05756462732485114
HALF_LN2 = 0.34657359027997264


def f(fn, x):
    return float(fn(mpmath.mpf(x)))


def bits(x):
    return "0x%016x" % struct.unpack("<Q", struct.pack("<d", x))[0]


def low_shelf(g, fc, fs):
    t = f(mpmath.tan, (fc * PI) / fs)
    v = f(mpmath.exp, g * DB_AMP)
    c = (t - 1.0) / (t + 1.0) if g >= 0.0 else (t - v) / (v + t)
    return (v - 1.0) * 0.5, c


def high_shelf(g, fc, fs):
    t = f(mpmath.tan, (fc * PI) / fs)
    v = f(mpmath.exp, g * DB_AMP)
    if g >= 0.0:
        c = (t - 1.0) / (t + 1.0)
    else:
        p = v * t
        c = (p - 1.0) / (p + 1.0)
    return (v - 1.0) * 0.5, c


def peaking(g, bw, f0, fs):
    a = f(mpmath.exp, g * DB_SQRT)
    w0 = (f0 * TWO_PI) / fs
    sn = f(mpmath.sin, w0)
    cs = f(mpmath.cos, w0)
    alpha = f(mpmath.sinh, ((bw * HALF_LN2) * w0) / sn) * sn
    a0 = alpha / a + 1.0
    b0 = (alpha * a + 1.0) / a0
    b1 = (cs * -2.0) / a0
    b2 = (1.0 - alpha * a) / a0
    a2 = (1.0 - alpha / a) / a0
    return b1, a2, b0, b1, b2  # a1 equals b1


def high_pass(fc, fs):
    k = 1.0 / f(mpmath.tan, (fc * PI) / fs)
    b0 = k / (k + 1.0)
    return b0, -b0, (1.0 - k) / (k + 1.0)


cases = [
    ("lowShelf +4 dB 50 Hz 44100 (halfGain, apCoeff)", low_shelf(4.0, 50.0, 44100.0)),
    ("lowShelf -6.5 dB 50 Hz 48000 (halfGain, apCoeff)", low_shelf(-6.5, 50.0, 48000.0)),
    ("highShelf +5 dB 9100 Hz 96000 (halfGain, apCoeff)", high_shelf(5.0, 9100.0, 96000.0)),
    ("highShelf -7 dB 4550 Hz 48000 (halfGain, apCoeff)", high_shelf(-7.0, 4550.0, 48000.0)),
    ("peaking 8 dB 3 oct 65 Hz 48000 (a1, a2, b0, b1, b2)", peaking(8.0, 3.0, 65.0, 48000.0)),
    ("peaking 1 dB 3 oct 105 Hz 44100 (a1, a2, b0, b1, b2)", peaking(1.0, 3.0, 105.0, 44100.0)),
    ("peaking -6 dB 3 oct 85 Hz 96000 (a1, a2, b0, b1, b2)", peaking(-6.0, 3.0, 85.0, 96000.0)),
    ("highPass 20 Hz 48000 (b0, b1, a1)", high_pass(20.0, 48000.0)),
    ("highPass 13.5 Hz 44100 (b0, b1, a1)", high_pass(13.5, 44100.0)),
]
for name, values in cases:
    print(name)
    for v in values:
        print("   ", bits(v), repr(v))
