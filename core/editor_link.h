// What the core's processing tells an attached editor: the meter feed it meters into, the meter's
// settings and its sample rate. Editions without an editor attach none.
#pragma once

#include "dsp/meter/meter_feed.h"

namespace ferrox {

class EditorLink {
  public:
    // The feed the blocks meter into: the same object for the link's life (the machine asks once).
    virtual MeterFeed& meterFeed() = 0;
    // Any thread: "VU Ref" (its normalised value) and "VU Hold", and the rate the meter is designed for.
    virtual void setVuReference(float vuRefValue) = 0;
    virtual void setVuHold(bool on) = 0;
    virtual void setVuSampleRate(double sampleRate) = 0;

  protected:
    ~EditorLink() = default;
};

}  // namespace ferrox
