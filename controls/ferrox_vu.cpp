#include "controls/ferrox_vu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "dsp/decibels.h"
#include "platform/gui/cbitmap.h"
#include "platform/gui/cdrawcontext.h"
#include "platform/os/tick_count.h"

namespace ferrox {

using namespace VSTGUI;

namespace {

// Where a scale mark's threshold sits below the reference: the scaled mean of a rectified sine of
// peak R dBFS lies 0.04 dB above 10^((R - 5/6) / 20).
constexpr double kThresholdOffsetDb = 0.8333333333333334;

char holdOffTag;
CBitmap* const kHoldOffRequest = reinterpret_cast<CBitmap*>(&holdOffTag);

}  // namespace

FerroxVU::FerroxVU(const CRect& rect, double sampleRate, CBitmap* needle, const ScaleFrames& frames)
    : CControl(rect, nullptr, 0, nullptr),
      scaleFrame(frames),
      needleBitmap(needle),
      holdStart(os::tickCountMs()) {
    setVuSampleRate(sampleRate);
    setReferenceDb(-18.0);
    if (needleBitmap != nullptr) needleBitmap->remember();
}

FerroxVU::~FerroxVU() {
    if (needleBitmap != nullptr) needleBitmap->forget();
    takeHoldRequest();
    if (holdBitmap != nullptr) holdBitmap->forget();
}

void FerroxVU::setVuSampleRate(double sampleRate) {
    constexpr auto relaxed = std::memory_order_relaxed;
    const VuBallisticsDesign design = designVuBallistics(sampleRate);
    // A sequence lock without fences (ThreadSanitizer models no fences): each word is stored with
    // release after the odd count, so a reader that acquires a word of this design also sees the
    // count odd or moved on when it checks again.
    constexpr auto release = std::memory_order_release;
    designGeneration.fetch_add(1, relaxed);  // odd: being written
    b0.store(design.b0, release);
    b2.store(design.b2, release);
    b1.store(design.b1, release);
    a1.store(design.a1, release);
    a2.store(design.a2, release);
    meterLevel.store(0.0, relaxed);
    designGeneration.fetch_add(1, std::memory_order_release);
}

void FerroxVU::takeDesign() {
    constexpr auto relaxed = std::memory_order_relaxed;
    const std::uint32_t generation = designGeneration.load(std::memory_order_acquire);
    if (generation == filterGeneration) return;
    filter.clearHistory();
    if ((generation & 1u) != 0) return;  // being written: the next call tries again
    // Acquire loads keep the second look at the count after them.
    constexpr auto acquire = std::memory_order_acquire;
    const double nb0 = b0.load(acquire), nb1 = b1.load(acquire), nb2 = b2.load(acquire);
    const double na1 = a1.load(acquire), na2 = a2.load(acquire);
    if (designGeneration.load(relaxed) != generation) return;
    filter.design.b0 = nb0;
    filter.design.b1 = nb1;
    filter.design.b2 = nb2;
    filter.design.a1 = na1;
    filter.design.a2 = na2;
    filterGeneration = generation;
}

void FerroxVU::addSamples(const double* levels, int levelCount) {
    if (levelCount <= 0) return;
    takeDesign();
    VuBallistics f = filter;
    for (int i = 0; i < levelCount; ++i) f.step(levels[i]);
    f.clearNonFiniteHistory();  // else it would pin the needle at the end of the scale
    filter = f;
    meterLevel.store(f.y1, std::memory_order_relaxed);
    setDirty(true);
}

void FerroxVU::showMeterLevel(double level) {
    meterLevel.store(level, std::memory_order_relaxed);
    setDirty(true);
}

void FerroxVU::setReferenceDb(double referenceDb) {
    for (std::size_t i = 0; i < threshold.size(); ++i)
        threshold[i].store(dbToLinear((referenceDb + kScaleMarksVu[i]) - kThresholdOffsetDb),
                           std::memory_order_relaxed);
}

std::uint32_t FerroxVU::frameForScaledLevel(double v) const {
    if (v < 0.0) v = 0.0;
    const double first = getThreshold(0);
    // Every position lies between two frames of the table (or is 0), so the truncation stays in range.
    if (v < first)
        return static_cast<std::uint32_t>(std::trunc(v / first * static_cast<double>(scaleFrame[0])));
    for (int i = 1; i < kScalePointCount; ++i) {
        const double upper = getThreshold(i);
        if (v < upper) {
            const double lower = getThreshold(i - 1);
            const double lowerFrame = static_cast<double>(scaleFrame[static_cast<std::size_t>(i - 1)]);
            const double upperFrame = static_cast<double>(scaleFrame[static_cast<std::size_t>(i)]);
            return static_cast<std::uint32_t>(
                std::trunc((v - lower) / (upper - lower) * (upperFrame - lowerFrame) + lowerFrame));
        }
    }
    // At or above the last mark, or not a number (every comparison failed).
    return scaleFrame[kScalePointCount - 1];
}

std::uint32_t FerroxVU::needleFrame() const { return frameForScaledLevel(getMeterLevel() * kNeedleScale); }

void FerroxVU::setHoldBitmap(CBitmap* bitmap) {
    if (bitmap != nullptr) bitmap->remember();
    CBitmap* const untaken =
        holdRequest.exchange(bitmap != nullptr ? bitmap : kHoldOffRequest, std::memory_order_acq_rel);
    if (untaken != nullptr && untaken != kHoldOffRequest) untaken->forget();
}

CBitmap* FerroxVU::getHoldBitmap() const {
    CBitmap* const pending = holdRequest.load(std::memory_order_acquire);
    if (pending == nullptr) return holdBitmap;
    return pending == kHoldOffRequest ? nullptr : pending;
}

void FerroxVU::takeHoldRequest() {
    CBitmap* const request = holdRequest.exchange(nullptr, std::memory_order_acq_rel);
    if (request == nullptr) return;
    if (holdBitmap != nullptr) holdBitmap->forget();
    holdBitmap = request == kHoldOffRequest ? nullptr : request;
}

void FerroxVU::drawFrame(CDrawContext* context, CBitmap* strip, std::uint32_t index) {
    const long long offset = static_cast<long long>(index) * static_cast<long long>(size.height());
    const CPoint source(0,
                        static_cast<CCoord>(std::min<long long>(offset, std::numeric_limits<CCoord>::max())));
    if (getTransparency())
        strip->drawTransparent(context, size, source);
    else
        strip->draw(context, size, source);
}

void FerroxVU::draw(CDrawContext* context) {
    takeHoldRequest();
    if (needleBitmap == nullptr) return;
    const std::uint32_t live = needleFrame();
    const std::uint32_t now = os::tickCountMs();
    if (live > heldFrame || now - holdStart >= holdTimeMs) {
        holdStart = now;
        heldFrame = live;
    } else if (holdBitmap != nullptr && heldFrame - live > 1) {
        drawFrame(context, holdBitmap, heldFrame);
    }
    drawFrame(context, needleBitmap, live);
    setDirty(false);
}

void FerroxVU::setDirty(bool value) { CView::setDirty(value); }

bool FerroxVU::isTypeOf(const char* className) const {
    if (className != nullptr && std::strcmp(className, "FerroxVU") == 0) return true;
    return CControl::isTypeOf(className);
}

}  // namespace ferrox
