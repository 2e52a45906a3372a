// The sound card for `play`, through RtAudio: JACK, PulseAudio (and so PipeWire) or ALSA, chosen by
// name or, by default, the first of them that has an output device. The stream is stereo 32-bit
// float at the files' rate; its callback hands the buffer to the play engine.
#pragma once

#include <memory>
#include <string>

namespace ferrox {

class PlayEngine;

class AudioDevice {
  public:
    // `api`: "jack", "pulse", "alsa", or empty for the default. Throws HostError with what went wrong
    // (an unknown or missing back-end, no device, a rate the device refuses).
    AudioDevice(const std::string& api, int sampleRate, const std::string& clientName, PlayEngine& engine);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // "JACK, 512 frames a period"
    std::string describe() const;

    // The back-ends this build offers, for --help and messages: "jack, pulse, alsa".
    static std::string choices();

  private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
};

}  // namespace ferrox
