/*
 * Runs the tape chain over blocks of audio and brings in new filter settings between blocks, never
 * inside one. The update methods compute a whole coefficient set from the settings and publish it
 * through a hand-off. At the start of a block, process takes the newest sets, and
 * applyPendingUpdates copies them into sections_, deciding which filter memories must be cleared
 * first. The frames then go through the scalar or the lane chain, both working on the same
 * sections_ and hiss state. Metering is decided once per block, with inMeteringStep raised for as
 * long as the meter's targets may be in use.
 */
#include "dsp/tape_processor.h"

#include <cmath>

#include "dsp/chain/block_gains.h"
#include "dsp/chain/lane_chain.h"
#include "dsp/chain/scalar_chain.h"
#include "dsp/denormal_guard.h"

namespace ferrox {

namespace {

// Copies coefficients only, so the sections run on from their present memories. Section must be
// ShelfSection or derive from it.
template <typename Section>
void copyShelfCoefficients(Section (&sections)[2], const ShelfSection& from) {
    for (ShelfSection& s : sections) {
        s.halfGain = from.halfGain;
        s.apCoeff = from.apCoeff;
    }
}

// A section whose coefficients the new set changes: a whole-state restore clears its memories.
bool changes(const ShelfSection& current, const ShelfSection& next) {
    // Exact comparison is intended: an identical set leaves the memories alone, and the smallest
    // difference counts as a change.
    return current.halfGain != next.halfGain || current.apCoeff != next.apCoeff;
}
bool changes(const OnePoleHighPass& current, const OnePoleHighPass& next) {
    return current.b0 != next.b0 || current.b1 != next.b1 || current.a1 != next.a1;
}
bool changes(const PeakingBiquad& current, const PeakingBiquad& next) {
    return current.a1 != next.a1 || current.a2 != next.a2 || current.b0 != next.b0 || current.b1 != next.b1 ||
           current.b2 != next.b2;
}

// Channel 0 stands for both, since both channels are given the same coefficients. Call this before
// the new coefficients are copied in: afterwards the comparison would find no difference and
// nothing would be cleared. Outside a restore the memories are kept.
template <typename Section>
void clearIfRestoreChanges(bool restore, Section (&sections)[2], const Section& next) {
    if (!restore || !changes(sections[0], next)) return;
    for (Section& s : sections) s.clearState();
}

}  // namespace

TapeProcessor::TapeProcessor(std::uint32_t hissSeed) : hissState_(hissSeed) {}

// The limited rate is what is remembered, so that an unusable rate after a huge one still designs
// within the limit.
double TapeProcessor::adoptSampleRate(float sampleRate) {
    // Zero, negative, NaN and infinite rates leave the remembered rate as it was; NaN already
    // fails the first comparison.
    if (sampleRate > 0.0f && std::isfinite(sampleRate)) {
        const float rate = sampleRate < maximumDesignRate ? sampleRate : maximumDesignRate;
        lastUsableRate_.store(rate, std::memory_order_relaxed);
    }
    return usableSampleRate();
}

void TapeProcessor::updateEqualiser(const SettingsReader& settings) {
    // Taken before the settings are read: the other order could publish old values under a later
    // ticket.
    const UpdateTicket ticket = equaliserHandOff_.takeTicket();
    const EqualiserSettings equaliser = settings.equaliser();
    equaliserHandOff_.publish(ticket, computeEqualiser(equaliser, adoptSampleRate(settings.sampleRate())));
}

void TapeProcessor::updateHeadBump(const SettingsReader& settings) {
    const UpdateTicket ticket = headBumpHandOff_.takeTicket();
    const HeadBumpSettings headBump = settings.headBump();
    const HeadBumpCoefficients coefficients =
        computeHeadBump(headBump, adoptSampleRate(settings.sampleRate()));
    // Counted before publishing, so a consumer that takes this set also sees its clear.
    if (!coefficients.on) headBumpClears_.fetch_add(1, std::memory_order_seq_cst);
    headBumpHandOff_.publish(ticket, coefficients);
}

// Taking a set and applying it are separate steps. Taken sets wait in the held members, where a
// newer one replaces an older one, until no restore is open; so a restore's equaliser and head
// bump come into force together.
void TapeProcessor::applyPendingUpdates() {
    // The restores' end is read before the sets are taken and their beginning after: a set published
    // inside a restore brings that restore's beginning with it, and every restore seen ended has
    // published its final sets before.
    const std::uint32_t ended = restoresEnded_.load(std::memory_order_acquire);
    EqualiserCoefficients taken;
    const bool equaliserTaken = equaliserHandOff_.takeNewest(taken);
    if (equaliserTaken) {
        heldEqualiser_ = taken;
        equaliserHeld_ = true;
    }
    HeadBumpCoefficients takenBump;
    const bool headBumpTaken = headBumpHandOff_.takeNewest(takenBump);
    if (headBumpTaken) {
        heldHeadBump_ = takenBump;
        headBumpHeld_ = true;
    }
    // With 3 restores begun and 2 ended, the block runs on the old coefficients; the held sets and
    // their flags stay for a later block.
    if (restoresBegun_.load(std::memory_order_acquire) != ended) return;  // a restore is open
    if (ended != restoresEndedSeen_) {
        // A set the copy missed may be a restore's final one: apply the restore with it at the next block.
        if ((!equaliserTaken && equaliserHandOff_.newerPublished()) ||
            (!headBumpTaken && headBumpHandOff_.newerPublished())) {
            // restoresEndedSeen_ is left unchanged, so the next block comes through this branch
            // again.
            return;
        }
        // Several restores ended since the last block count as one. Each pending flag lasts until
        // a set of its own kind is applied.
        restoresEndedSeen_ = ended;
        equaliserRestorePending_ = true;
        headBumpRestorePending_ = true;
    }

    if (equaliserHeld_) {
        equaliserHeld_ = false;
        const EqualiserCoefficients& eq = heldEqualiser_;
        const bool restore = equaliserRestorePending_;
        equaliserRestorePending_ = false;
        clearIfRestoreChanges(restore, sections_.recordLow, eq.recordLow);
        clearIfRestoreChanges(restore, sections_.recordHigh, eq.recordHigh);
        clearIfRestoreChanges(restore, sections_.reproduceLow, eq.reproduceLow);
        clearIfRestoreChanges(restore, sections_.reproduceHigh, eq.reproduceHigh);
        // A rate of 0 means no set has been applied yet, so the first one clears nothing here. A
        // later change of rate clears all four shelves, restore or not.
        if (equaliserRate_ != 0.0 && eq.sampleRate != equaliserRate_) {
            for (int ch = 0; ch < 2; ++ch) {
                sections_.recordLow[ch].clearState();
                sections_.recordHigh[ch].clearState();
                sections_.reproduceLow[ch].clearState();
                sections_.reproduceHigh[ch].clearState();
            }
        }
        equaliserRate_ = eq.sampleRate;
        // The copies come last because the restore checks above compare against the coefficients
        // still in use.
        copyShelfCoefficients(sections_.recordLow, eq.recordLow);
        copyShelfCoefficients(sections_.recordHigh, eq.recordHigh);
        copyShelfCoefficients(sections_.reproduceLow, eq.reproduceLow);
        copyShelfCoefficients(sections_.reproduceHigh, eq.reproduceHigh);
    }

    const bool newBump = headBumpHeld_;
    headBumpHeld_ = false;
    const HeadBumpCoefficients& bump = heldHeadBump_;
    const std::uint32_t clears = headBumpClears_.load(std::memory_order_seq_cst);
    // A switch-off clears the memories even when a later switch-on superseded its set; a head bump
    // switched on again, or designed for another rate, starts from cleared memories.
    const bool rateChanged = newBump && headBumpRate_ != 0.0 && bump.sampleRate != headBumpRate_;
    // Example: on, off and on again between two blocks leaves only the last set to take, with
    // headBumpActive_ still true. The switch-off has moved the counter, say from 4 to 5, and that
    // alone causes the clear.
    const bool clear =
        clears != headBumpClearsSeen_ || (newBump && bump.on && !headBumpActive_) || rateChanged;
    headBumpClearsSeen_ = clears;
    if (newBump) headBumpRate_ = bump.sampleRate;
    if (clear) {
        for (int ch = 0; ch < 2; ++ch) {
            sections_.bumpHighPass[ch].clearState();
            sections_.bumpPeak[ch].clearState();
        }
    }
    if (newBump) {
        // Compared before the loop below overwrites the coefficients, as with the shelves.
        clearIfRestoreChanges(headBumpRestorePending_, sections_.bumpHighPass, bump.highPass);
        clearIfRestoreChanges(headBumpRestorePending_, sections_.bumpPeak, bump.peak);
        headBumpRestorePending_ = false;
        headBumpActive_ = bump.on;
        for (int ch = 0; ch < 2; ++ch) {
            OnePoleHighPass& hp = sections_.bumpHighPass[ch];
            hp.b0 = bump.highPass.b0;
            hp.b1 = bump.highPass.b1;
            hp.a1 = bump.highPass.a1;
            PeakingBiquad& pk = sections_.bumpPeak[ch];
            pk.a1 = bump.peak.a1;
            pk.a2 = bump.peak.a2;
            pk.b0 = bump.peak.b0;
            pk.b1 = bump.peak.b1;
            pk.b2 = bump.peak.b2;
        }
    }
}

void TapeProcessor::processReplacing(float** inputs, float** outputs, std::int32_t frames,
                                     const BlockSettings& settings, MeterFeed* meter) {
    process(inputs, outputs, frames, settings, meter);
}

void TapeProcessor::processDoubleReplacing(double** inputs, double** outputs, std::int32_t frames,
                                           const BlockSettings& settings, MeterFeed* meter) {
    process(inputs, outputs, frames, settings, meter);
}

template <typename Sample>
void TapeProcessor::process(Sample** inputs, Sample** outputs, std::int32_t frames,
                            const BlockSettings& settings, MeterFeed* meter) {
    // An empty block also leaves published updates untaken; the next block with frames picks them
    // up.
    if (frames <= 0) return;
    [[maybe_unused]] const ScopedDenormalFlush flush;
    applyPendingUpdates();

    const BlockGains gains = blockGains(settings);
    MeterTaps taps = MeterTaps::none;
    if (meter != nullptr) {
        // This store and the load after it need sequential consistency. With weaker ordering the
        // load could take effect first, and a closing editor could read 0 here while this thread
        // still saw the controls as ready.
        meter->inMeteringStep.store(1, std::memory_order_seq_cst);
        if (meter->controlsReady.load(std::memory_order_seq_cst) != 0 && meter->vuMeter != nullptr &&
            meter->peakLevel != nullptr) {
            taps = isOn(ParameterId::vuPath, settings.vuPath) ? MeterTaps::output : MeterTaps::input;
        }
    }
    // Turns the run-time choice into a template argument, so the chains get it as a compile-time
    // constant.
    switch (taps) {
        case MeterTaps::none:
            runFrames<MeterTaps::none>(inputs, outputs, frames, gains, nullptr);
            break;
        case MeterTaps::input:
            runFrames<MeterTaps::input>(inputs, outputs, frames, gains, meter);
            break;
        case MeterTaps::output:
            runFrames<MeterTaps::output>(inputs, outputs, frames, gains, meter);
            break;
    }
    // Release order makes this block's use of the targets complete for an editor that reads the 0
    // with acquire. It is lowered even when no metering took place.
    if (meter != nullptr) meter->inMeteringStep.store(0, std::memory_order_release);
}

template <MeterTaps taps, typename Sample>
void TapeProcessor::runFrames(Sample** inputs, Sample** outputs, std::int32_t frames, const BlockGains& gains,
                              MeterFeed* meter) {
    // The block works on a local copy and stores it once at the end, so a value stored by another
    // thread meanwhile would be overwritten.
    std::uint32_t hiss = hissState_.load(std::memory_order_relaxed);
    if (path_ == Path::scalar) {
        runScalarChain<taps>(sections_, hiss, gains, inputs, outputs, frames, meter);
    } else {
        // Any path other than scalar and sse2Lanes gets the widest lanes.
        const LaneWidth width = path_ == Path::sse2Lanes ? LaneWidth::sse2 : LaneWidth::widest;
        runLaneChain<taps>(sections_, hiss, gains, inputs, outputs, frames, meter, width);
    }
    hissState_.store(hiss, std::memory_order_relaxed);
}

}  // namespace ferrox
