// Coefficient designs for the three section types. Each writes only the coefficient fields of the
// section it is given and keeps nothing between calls; the order of operations is part of the
// contract: with our own tan, exp, sin, cos and sinh (dsp/math) every build designs the same bits.
#pragma once

#include "dsp/chain/sections.h"

namespace ferrox {

namespace design_constants {
inline constexpr double pi = 3.141592653589793;
inline constexpr double twoPi = 6.283185307179586;
inline constexpr double dbToAmplitude = 0.11512925464970228;      // ln(10)/20
inline constexpr double dbToSqrtAmplitude = 0.05756462732485114;  // ln(10)/40
inline constexpr double halfLnTwo = 0.34657359027997264;          // ln(2)/2: octaves to ln, halved
}  // namespace design_constants

// First-order shelves. A cut uses the corner form that makes -g dB the exact inverse of +g dB.
void designLowShelf(ShelfSection& section, double gainDb, double cornerHz, double sampleRate);
void designHighShelf(ShelfSection& section, double gainDb, double cornerHz, double sampleRate);

// Peaking equaliser in bandwidth form (bandwidth in octaves between the half-gain points).
void designPeaking(PeakingBiquad& section, double gainDb, double bandwidthOctaves, double centreHz,
                   double sampleRate);

// Bilinear transform of s / (s + wc) with the corner pre-warped: -3.01 dB at the corner.
void designHighPass(OnePoleHighPass& section, double cornerHz, double sampleRate);

}  // namespace ferrox
