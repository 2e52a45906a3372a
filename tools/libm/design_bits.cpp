// Writes the designed coefficients over a grid of settings and sample rates as little-endian 64-bit
// patterns to OUT and prints what it designed. Built for each platform by cross_check.sh, whose files
// must be identical.
//   design_bits OUT
// Grid, at each of ten sample rates from 22.05 to 384 kHz:
//   head bump: frequency 17 x strength 17 x attenuation 20 steps (5780 settings: high-pass and peak);
//   equaliser: curve NAB/IEC/AES x anarchy off/on x low-shelf gains 33 x high-shelf gains 33 steps;
// and, rate-independent, the three block gains for 4097 parameter values each.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "dsp/chain/block_gains.h"
#include "dsp/coefficient_control.h"

namespace {

std::FILE* out = nullptr;
std::uint64_t written = 0;

void put(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(b >> (8 * i));
    std::fwrite(bytes, 1, sizeof bytes, out);
    ++written;
}

void putShelf(const ferrox::ShelfSection& s) {
    put(s.halfGain);
    put(s.apCoeff);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT\n", argv[0]);
        return 2;
    }
    out = std::fopen(argv[1], "wb");
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    const double rates[] = {22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000};
    long headBumps = 0, equalisers = 0, gains = 0;
    for (double rate : rates) {
        for (int f = 0; f <= 16; ++f)
            for (int s = 0; s <= 16; ++s)
                for (int a = 0; a <= 19; ++a) {
                    ferrox::HeadBumpSettings hb;
                    hb.frequency = static_cast<float>(f) / 16.0f;
                    hb.strength = static_cast<float>(s) / 16.0f;
                    hb.attenuation = static_cast<float>(a) / 19.0f;
                    const ferrox::HeadBumpCoefficients c = ferrox::computeHeadBump(hb, rate);
                    for (double v : {c.highPass.b0, c.highPass.b1, c.highPass.a1, c.peak.b0, c.peak.b1,
                                     c.peak.b2, c.peak.a1, c.peak.a2})
                        put(v);
                    ++headBumps;
                }
        for (float curve : {0.0f, 0.5f, 1.0f})
            for (float anarchy : {0.0f, 1.0f})
                for (int lo = 0; lo <= 32; ++lo)
                    for (int hi = 0; hi <= 32; ++hi) {
                        ferrox::EqualiserSettings eq;
                        eq.curve = curve;
                        eq.anarchy = anarchy;
                        eq.recLo = static_cast<float>(lo) / 32.0f;
                        eq.repLo = 1.0f - eq.recLo;
                        eq.recHi = static_cast<float>(hi) / 32.0f;
                        eq.repHi = 1.0f - eq.recHi;
                        const ferrox::EqualiserCoefficients c = ferrox::computeEqualiser(eq, rate);
                        putShelf(c.recordLow);
                        putShelf(c.recordHigh);
                        putShelf(c.reproduceLow);
                        putShelf(c.reproduceHigh);
                        ++equalisers;
                    }
    }
    for (int k = 0; k <= 4096; ++k) {
        ferrox::BlockSettings b;
        b.input = static_cast<float>(k) / 4096.0f;
        b.output = 1.0f - b.input;
        b.hissDb = b.input;
        const ferrox::BlockGains g = ferrox::blockGains(b);
        put(g.input);
        put(g.output);
        put(g.hissAmplitude);
        ++gains;
    }
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "%s: write failed\n", argv[0]);
        return 1;
    }
    std::printf("%ld head-bump designs, %ld equaliser designs, %ld block-gain sets, %llu coefficients\n",
                headBumps, equalisers, gains, static_cast<unsigned long long>(written));
    return 0;
}
