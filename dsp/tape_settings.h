// Normalised parameter values (0..1) that the processor and coefficient control read; what each means
// in its unit is the parameter table's mapping.
#pragma once

namespace ferrox {

// Read once per block by the processor.
struct BlockSettings {
    float input = 0.5f;
    float output = 0.5f;
    float hissDb = 0.5f;
    float hissOn = 1.0f;
    float vuPath = 1.0f;  // metering only: input or output taps
};

// The equaliser group is designed from these.
struct EqualiserSettings {
    float curve = 0.5f;
    float recLo = 0.5f;
    float recHi = 0.5f;
    float repLo = 0.5f;
    float repHi = 0.5f;
    float anarchy = 0.0f;
};

// The head-bump group is designed from these.
struct HeadBumpSettings {
    float frequency = 0.0f;
    float strength = 0.0f;
    float attenuation = 1.0f;
    float on = 1.0f;
};

// Where coefficient control reads what it designs from (any thread may write what it reads). An update
// reads it only after taking its place in line, so that of several threads redesigning at once the one
// that read the newest values publishes last; no caller can read too early.
class SettingsReader {
  public:
    virtual EqualiserSettings equaliser() const = 0;
    virtual HeadBumpSettings headBump() const = 0;
    virtual float sampleRate() const = 0;

  protected:
    ~SettingsReader() = default;
};

}  // namespace ferrox
