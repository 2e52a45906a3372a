/*
 * Pushes audio from the reader through the effect to the writer, one block at a time. Each stage
 * hands its output to the next through a callback: straight from effect to file, or through an
 * upsampler before the effect and a downsampler after it when the rates differ. A block travels
 * the whole chain before the next one is read, so the stages can reuse their buffers. The frames
 * fed in, input plus tail, are counted and set the length of the output: surplus is cut and a
 * shortfall filled with silence.
 */
#include "host/render_stream.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "host/process_buffers.h"
#include "host/progress_bar.h"
#include "host/resampler.h"

namespace ferrox {

namespace {

// Receives interleaved frames and their count.
template <typename Sample>
using Sink = typename Resampler<Sample>::Sink;

// Interleaved frames of the file's channel count through the effect, in process calls of at most
// one block, each call's output handed on at once: memory stays one block, whatever comes in.
template <typename Sample>
class EffectRun {
  public:
    // The buffers are sized here for one block and never grow, so no process call may exceed
    // `block` frames.
    EffectRun(Plugin& plugin, int block, int channels)
        : plugin_(plugin),
          buffers_(plugin.effect(), block),
          block_(block),
          channels_(channels),
          out_(static_cast<std::size_t>(block) * static_cast<std::size_t>(channels)) {}

    // With a block of 512, 1200 frames become calls of 512, 512 and 176. The sink is given a
    // pointer into out_, which the next call overwrites, so it must use the samples before it
    // returns.
    void run(const Sample* in, std::size_t frames, const Sink<Sample>& sink) {
        const std::size_t channels = static_cast<std::size_t>(channels_);
        for (std::size_t done = 0; done < frames;) {
            const int n =
                static_cast<int>(std::min<std::size_t>(frames - done, static_cast<std::size_t>(block_)));
            buffers_.loadInterleaved(in + done * channels, channels_, n);
            buffers_.clearOutputs(n);
            processBlock(plugin_.effect(), buffers_, n);
            buffers_.storeInterleaved(out_.data(), channels_, n);
            sink(out_.data(), static_cast<std::size_t>(n));
            done += static_cast<std::size_t>(n);
        }
    }

  private:
    Plugin& plugin_;
    ProcessBuffers<Sample> buffers_;
    int block_;
    int channels_;
    std::vector<Sample> out_;
};

// The end of the chain: measures and writes the frames that fit under the limit, and keeps the
// counts in the caller's result, which it holds by reference.
template <typename Sample>
class Output {
  public:
    Output(AudioWriter& writer, int channels, StreamResult& result)
        : writer_(writer), channels_(static_cast<std::size_t>(channels)), result_(result) {}

    // Writes at most `limit` frames in all; the rest of `frames` is dropped (resampling's rounding).
    void write(const Sample* frames, std::size_t available, std::uint64_t limit) {
        // With a limit of 1000 and 990 frames written, 10 of 25 available frames are kept. The
        // comparison keeps the unsigned subtraction from wrapping once the limit is reached.
        const std::uint64_t room = limit > result_.framesWritten ? limit - result_.framesWritten : 0;
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(available, room));
        // Only the kept frames are measured, so the levels describe what is in the file.
        result_.output.addBlock(frames, count * channels_);
        result_.beyondFullScale = result_.output.beyondFullScale();
        if (count > 0) writer_.write(frames, static_cast<std::int64_t>(count));
        result_.framesWritten += count;
    }

  private:
    AudioWriter& writer_;
    std::size_t channels_;
    StreamResult& result_;
};

}  // namespace

template <typename Sample>
StreamResult stream(Plugin& plugin, AudioReader& reader, AudioWriter& writer,
                    const StreamSettings& settings) {
    const int channels = reader.channels();
    const std::size_t block = static_cast<std::size_t>(settings.block);
    StreamResult result;
    EffectRun<Sample> effect(plugin, settings.block, channels);
    Output<Sample> output(writer, channels, result);
    std::unique_ptr<Resampler<Sample>> up, down;
    // Both resamplers are made or neither, which is why `pass` tests only `up`. Their pieces are
    // at most one block, so the effect gets no more than that at a time.
    if (settings.processingRate != 0 && settings.processingRate != reader.sampleRate()) {
        up = std::make_unique<Resampler<Sample>>(reader.sampleRate(), settings.processingRate, channels,
                                                 block);
        down = std::make_unique<Resampler<Sample>>(settings.processingRate, reader.sampleRate(), channels,
                                                   block);
    }

    std::vector<Sample> in(block * static_cast<std::size_t>(channels));
    // Through the effect, at the processing rate when resampling, each piece on to the file as soon as
    // it is made; `last` drains the resamplers.
    std::uint64_t limit = 0;
    // `limit` is captured by reference, so each call sees the value set just before the current
    // pass.
    const Sink<Sample> toFile = [&](const Sample* frames, std::size_t count) {
        output.write(frames, count, limit);
    };
    const Sink<Sample> back = [&](const Sample* frames, std::size_t count) {
        down->process(frames, count, toFile);
    };
    const Sink<Sample> throughEffect = [&](const Sample* frames, std::size_t count) {
        effect.run(frames, count, back);
    };
    auto pass = [&](const Sample* frames, std::size_t count, bool last) {
        if (up) {
            up->process(frames, count, throughEffect);
            // The order matters: what `up` still holds must go through the effect and into `down`
            // before `down` is drained, or the end of the sound would be lost.
            if (last) {
                up->drain(throughEffect);
                down->drain(toFile);
            }
        } else {
            effect.run(frames, count, toFile);
        }
    };

    ProgressBar progress(settings.progressBar ? reader.frames() + settings.tailFrames : 0);
    std::uint64_t fed = 0;  // frames of input and tail, at the file's rate
    std::uint64_t tailLeft = settings.tailFrames;
    bool inputEnded = false;
    for (;;) {
        std::size_t count = 0;
        if (!inputEnded) {
            count = static_cast<std::size_t>(reader.read(in.data(), static_cast<std::int64_t>(block)));
            result.input.addBlock(in.data(), count * static_cast<std::size_t>(channels));
            result.framesRead += count;
            // A read of no frames ends the input, and the same turn goes on to the tail. With full
            // reads, 1000 input frames, a tail of 600 and a block of 512 give passes of 512, 488,
            // 512 and 88.
            inputEnded = count == 0;
        }
        if (inputEnded) {
            if (tailLeft == 0) break;
            count = static_cast<std::size_t>(std::min<std::uint64_t>(tailLeft, block));
            // The buffer still holds the last samples read, which would otherwise be heard again
            // in the tail.
            std::fill(in.begin(), in.end(), Sample(0));
            tailLeft -= count;
        }
        // Raised before the pass, so that the limit already covers the block about to be written.
        fed += count;
        limit = fed;
        pass(in.data(), count, false);
        progress.update(fed);
    }
    // The count of 0 feeds nothing more; this call is made for its draining alone.
    if (up) pass(in.data(), 0, true);
    // Resampling there and back may round the length down by a frame; silence fills it to the input's.
    std::fill(in.begin(), in.end(), Sample(0));
    // If 1599 of 1600 frames were written, one silent frame is added. Without resampling nothing
    // is missing here.
    while (result.framesWritten < fed) {
        const std::size_t missing =
            static_cast<std::size_t>(std::min<std::uint64_t>(fed - result.framesWritten, block));
        output.write(in.data(), missing, fed);
    }
    progress.finish();
    return result;
}

// The template's body is visible only here, and the header declares these two instances extern, so
// callers link against them.
template StreamResult stream<float>(Plugin&, AudioReader&, AudioWriter&, const StreamSettings&);
template StreamResult stream<double>(Plugin&, AudioReader&, AudioWriter&, const StreamSettings&);

}  // namespace ferrox
