#!/usr/bin/python3
"""Frequency responses of the record and reproduce equaliser for the NAB, IEC and AES curves.

Computes the same first-order shelf designs the plug-in uses (and the head bump at its defaults for
comparison) and writes docs/curves.png. Run from anywhere:  /usr/bin/python3 tools/plot_curves.py
"""
import os

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

FS = 48000.0
CORNERS = {"NAB": 3180.0, "IEC": 4550.0, "AES": 9100.0}
LOW_CORNER = 50.0


def shelf(gain_db, corner, fs, low, z_inv):
    t = np.tan((corner * np.pi) / fs)
    v = np.exp(gain_db * 0.11512925464970228)
    if gain_db >= 0.0:
        c = (t - 1.0) / (t + 1.0)
    elif low:
        c = (t - v) / (v + t)
    else:
        p = v * t
        c = (p - 1.0) / (p + 1.0)
    h = (v - 1.0) * 0.5
    a = (c + z_inv) / (1.0 + c * z_inv)
    return 1.0 + h * (1.0 + a) if low else 1.0 + h * (1.0 - a)


def head_bump_default(fs, z_inv):
    """High-pass at 10 Hz and a 2 dB, 3-octave peak at 65 Hz."""
    k = 1.0 / np.tan((10.0 * np.pi) / fs)
    b0 = k / (k + 1.0)
    a1 = (1.0 - k) / (k + 1.0)
    hp = (b0 - b0 * z_inv) / (1.0 + a1 * z_inv)
    a = np.exp(2.0 * 0.05756462732485114)
    w0 = (65.0 * 6.283185307179586) / fs
    sn, cs = np.sin(w0), np.cos(w0)
    alpha = np.sinh(((3.0 * 0.34657359027997264) * w0) / sn) * sn
    a0 = alpha / a + 1.0
    pk = ((alpha * a + 1.0) / a0 + (cs * -2.0) / a0 * z_inv + (1.0 - alpha * a) / a0 * z_inv**2) / (
        1.0 + (cs * -2.0) / a0 * z_inv + (1.0 - alpha / a) / a0 * z_inv**2
    )
    return hp * pk


def chain(curve, rec_lo, rec_hi, rep_lo, rep_hi, freqs, anarchy=False):
    z_inv = np.exp(-2j * np.pi * freqs / FS)
    if curve != "NAB" and not anarchy:
        rec_lo = rep_lo = 0.0  # only NAB has the low-frequency time constant
    corner = CORNERS[curve]
    return (
        shelf(rec_lo, LOW_CORNER, FS, True, z_inv)
        * shelf(rec_hi, corner, FS, False, z_inv)
        * shelf(rep_lo, LOW_CORNER, FS, True, z_inv)
        * shelf(rep_hi, corner, FS, False, z_inv)
    )


def main():
    freqs = np.logspace(np.log10(10.0), np.log10(22000.0), 800)
    settings = [
        ("RecHi +7 dB", dict(rec_lo=0, rec_hi=7, rep_lo=0, rep_hi=0), "-"),
        ("RepHi -7 dB", dict(rec_lo=0, rec_hi=0, rep_lo=0, rep_hi=-7), "-"),
        ("RecHi +7, RepHi -7 (emphasis undone)", dict(rec_lo=0, rec_hi=7, rep_lo=0, rep_hi=-7), "--"),
        ("RecLo +6 dB, RepLo -3 dB", dict(rec_lo=6, rec_hi=0, rep_lo=-3, rep_hi=0), "-"),
    ]
    fig, axes = plt.subplots(1, 3, figsize=(15, 4.6), sharey=True)
    z_inv = np.exp(-2j * np.pi * freqs / FS)
    bump = 20 * np.log10(np.abs(head_bump_default(FS, z_inv)))
    for ax, curve in zip(axes, CORNERS):
        for label, s, style in settings:
            h = chain(curve, freqs=freqs, **s)
            ax.semilogx(freqs, 20 * np.log10(np.abs(h)), style, label=label)
        ax.semilogx(freqs, bump, ":", color="grey", label="head bump, defaults")
        ax.axvline(CORNERS[curve], color="lightgrey", lw=0.8)
        ax.set_title(f"{curve}: high shelves at {CORNERS[curve]:.0f} Hz")
        ax.set_xlabel("Hz")
        ax.set_xlim(10, 22000)
        ax.grid(True, which="both", alpha=0.3)
    axes[0].set_ylabel("dB")
    axes[0].set_ylim(-10, 10)
    axes[0].legend(fontsize=8, loc="lower left")
    fig.suptitle("Record and reproduce equaliser at 48 kHz (low shelves act with NAB, or with Anarchy)")
    fig.tight_layout()
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs", "curves.png")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    fig.savefig(out, dpi=110)
    print(os.path.normpath(out))


if __name__ == "__main__":
    main()
