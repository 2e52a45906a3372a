/*
 * Opens a stereo output stream on a sound system and lets the play engine fill its buffers. The
 * AudioDevice constructor lists the candidate back-ends, tries them in order, and keeps the first
 * whose stream opens and starts. Each failure leaves its reason in `why`, and the last one becomes
 * the exception's text. From startStream until the destructor aborts and closes the stream,
 * RtAudio calls `callback` with the engine's address, so the engine must outlive the device.
 */
#include "host/audio_device.h"

#include <RtAudio.h>
#include <alsa/error.h>

#include <algorithm>
#include <cstdarg>
#include <vector>

#include "host/host_error.h"
#include "host/play_engine.h"

namespace ferrox {

namespace {

constexpr unsigned int kPeriodFrames = 512;  // asked of ALSA and PulseAudio; JACK keeps its own

// RtAudio's callback, on the device's thread.
int callback(void* output, void* /*input*/, unsigned int frames, double /*time*/, RtAudioStreamStatus status,
             void* user) {
    // The pointer is the `&engine` that the constructor gave to openStream.
    auto* engine = static_cast<PlayEngine*>(user);
    if ((status & RTAUDIO_OUTPUT_UNDERFLOW) != 0) engine->countDeviceXrun();
    // `frames` counts stereo frames, so the buffer takes 2 * frames interleaved floats: 1024 of
    // them for 512 frames.
    engine->fill(static_cast<float*>(output), frames);
    // Zero keeps the stream running; RtAudio takes other values as a request to stop it.
    return 0;
}

// ALSA's library prints its own complaints (a missing card, a bad default) on stderr while RtAudio
// probes it; we say in one line what came of the search instead.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Joins rates for a message: 44100 and 48000 give "44100, 48000 Hz".
std::string rateList(const std::vector<unsigned int>& rates) {
    std::string text;
    for (unsigned int r : rates) text += (text.empty() ? "" : ", ") + std::to_string(r);
    return text.empty() ? "no rate it names" : text + " Hz";
}

std::string shownName(RtAudio::Api api) {
    switch (api) {
        case RtAudio::UNIX_JACK:
            return "JACK";
        case RtAudio::LINUX_PULSE:
            return "PulseAudio";
        case RtAudio::LINUX_ALSA:
            return "ALSA";
        default:
            return RtAudio::getApiDisplayName(api);
    }
}

// Keeps the order in which RtAudio lists its back-ends, and that order is the one the constructor
// tries when no name is given.
std::vector<RtAudio::Api> usable() {
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    std::vector<RtAudio::Api> ours;
    for (RtAudio::Api api : apis) {
        if (api == RtAudio::UNIX_JACK || api == RtAudio::LINUX_PULSE || api == RtAudio::LINUX_ALSA)
            ours.push_back(api);
    }
    return ours;
}

}  // namespace

// Defined here so that audio_device.h needs no RtAudio header.
struct AudioDevice::Stream {
    explicit Stream(RtAudio::Api api) : audio(api) {}
    RtAudio audio;
    // Goes into openStream as the wish and comes back as the size the back-end settled on.
    unsigned int period = kPeriodFrames;
};

// Lists RtAudio's own short names because the constructor compares its `api` argument with exactly
// these.
std::string AudioDevice::choices() {
    std::string text;
    for (RtAudio::Api api : usable()) text += (text.empty() ? "" : ", ") + RtAudio::getApiName(api);
    return text;
}

AudioDevice::AudioDevice(const std::string& api, int sampleRate, const std::string& clientName,
                         PlayEngine& engine) {
    std::vector<RtAudio::Api> candidates;
    if (api.empty()) {
        candidates = usable();
    } else {
        for (RtAudio::Api known : usable()) {
            if (RtAudio::getApiName(known) == api) candidates.push_back(known);
        }
        if (candidates.empty())
            throw HostError("--audio " + api + " is not a sound system of this build; it has " + choices());
    }
    // Must come before the loop, since creating and querying an RtAudio object is what makes ALSA
    // print. The handler holds for the whole process.
    snd_lib_error_set_handler(quietAlsa);
    // Survives to the final throw only if the candidate list is empty.
    std::string why = "this build has no sound system";
    for (RtAudio::Api candidate : candidates) {
        try {
            // Each candidate gets a fresh Stream, which is destroyed when the attempt fails. It is
            // created inside the try because RtAudio's constructor can throw too.
            auto stream = std::make_unique<Stream>(candidate);
            stream->audio.showWarnings(false);
            const std::string name = shownName(candidate);
            if (stream->audio.getDeviceCount() == 0) {
                why = name + " has no output device" +
                      (candidate == RtAudio::UNIX_JACK ? " (is a JACK server running?)" : "");
                continue;
            }
            RtAudio::StreamParameters out;
            out.deviceId = stream->audio.getDefaultOutputDevice();
            const RtAudio::DeviceInfo device = stream->audio.getDeviceInfo(out.deviceId);
            const std::vector<unsigned int>& rates = device.sampleRates;
            // A device that lists no rates is not refused here; openStream decides. With files at
            // 44100 Hz and a JACK server at 48000, `why` starts "JACK plays at 48000 Hz, not at
            // the files' 44100 Hz".
            if (!rates.empty() &&
                std::find(rates.begin(), rates.end(), static_cast<unsigned int>(sampleRate)) == rates.end()) {
                why = name + " plays at " + rateList(rates) + ", not at the files' " +
                      std::to_string(sampleRate) + " Hz" +
                      (candidate == RtAudio::UNIX_JACK ? " (start the JACK server at that rate)" : "");
                if (!api.empty()) break;
                continue;
            }
            out.nChannels = 2;
            RtAudio::StreamOptions options;
            options.streamName = clientName;
            stream->audio.openStream(&out, nullptr, RTAUDIO_FLOAT32, static_cast<unsigned int>(sampleRate),
                                     &stream->period, callback, &engine, &options);
            // The callback may run before this returns, while stream_ is still empty, so it relies
            // on the engine alone.
            stream->audio.startStream();
            stream_ = std::move(stream);
            return;
        } catch (const RtAudioError& e) {
            why = shownName(candidate) + " would not play " + std::to_string(sampleRate) +
                  " Hz stereo: " + e.getMessage();
        }
        // A back-end asked for by name is not replaced by another one.
        if (!api.empty()) break;
    }
    throw HostError("cannot play: " + why);
}

AudioDevice::~AudioDevice() {
    if (!stream_) return;
    // An exception that left the destructor would end the program, so RtAudio's errors stop here.
    try {
        // Abort rather than stop: nothing is left to drain when the play ends, and RtAudio's JACK
        // stop waits on a condition without its mutex, which can miss the callback's signal and hang.
        if (stream_->audio.isStreamRunning()) stream_->audio.abortStream();
        if (stream_->audio.isStreamOpen()) stream_->audio.closeStream();
    } catch (const RtAudioError&) {
        // Closing a device that has gone away: nothing left to release.
    }
}

// Shows the period left by openStream, which can differ from the 512 asked for.
std::string AudioDevice::describe() const {
    return shownName(stream_->audio.getCurrentApi()) + ", " + std::to_string(stream_->period) +
           " frames a period";
}

}  // namespace ferrox
