/*
 * Feeds interleaved frames through a libsoxr stream and passes the result on piece by piece from
 * one reused buffer. process() and drain() both go through run(), which tells them apart by the
 * input pointer: null is libsoxr's sign that the input has ended. Call process() as often as
 * needed, then drain() once.
 */
#include "host/resampler.h"

#include <soxr.h>

#include <string>
#include <type_traits>

#include "host/host_error.h"

namespace ferrox {

// piece_ is sized from channels_, which therefore has to stay declared before it in the class.
template <typename Sample>
Resampler<Sample>::Resampler(double fromRate, double toRate, int channels, std::size_t maxPiece)
    : channels_(static_cast<std::size_t>(channels)), maxPiece_(maxPiece), piece_(maxPiece * channels_) {
    constexpr soxr_datatype_t type = std::is_same<Sample, float>::value ? SOXR_FLOAT32_I : SOXR_FLOAT64_I;
    const soxr_io_spec_t io = soxr_io_spec(type, type);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, SOXR_LINEAR_PHASE);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_ = soxr_create(fromRate, toRate, static_cast<unsigned>(channels), &error, &io, &quality, &runtime);
    if (soxr_ == nullptr || error != nullptr) {
        throw HostError("cannot resample from " + std::to_string(fromRate) + " Hz to " +
                        std::to_string(toRate) + " Hz: " + (error != nullptr ? error : "libsoxr failed"));
    }
}

template <typename Sample>
Resampler<Sample>::~Resampler() {
    soxr_delete(soxr_);
}

template <typename Sample>
void Resampler<Sample>::run(const Sample* in, std::size_t frames, const Sink& sink) {
    // soxr takes only as much input as the piece has room for; called again until all is taken and
    // it has no more to give.
    std::size_t used = 0;
    for (;;) {
        std::size_t taken = 0, made = 0;
        // `in` must stay null when draining, so the offset is added only to real input.
        const soxr_error_t error = soxr_process(soxr_, in == nullptr ? nullptr : in + used * channels_,
                                                frames - used, &taken, piece_.data(), maxPiece_, &made);
        if (error != nullptr) throw HostError(std::string("resampling failed: ") + error);
        used += taken;
        if (made > 0) sink(piece_.data(), made);
        // With input, a full piece may mean more is waiting: at a maxPiece of 512, making 512
        // frames calls again, making 300 with all input taken returns. Draining goes on until a
        // call makes nothing.
        if (in != nullptr ? used >= frames && made < maxPiece_ : made == 0) return;
    }
}

template <typename Sample>
void Resampler<Sample>::process(const Sample* in, std::size_t frames, const Sink& sink) {
    // An empty block is skipped, so stream() can pass a count of 0 at its end.
    if (frames > 0) run(in, frames, sink);
}

template <typename Sample>
void Resampler<Sample>::drain(const Sink& sink) {
    run(nullptr, 0, sink);
}

template class Resampler<float>;
template class Resampler<double>;

}  // namespace ferrox
