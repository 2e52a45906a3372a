// What the core's processing tells an attached editor: the meter feed it meters into, the meter's
// settings and its sample rate. Editions without an editor attach none.
#pragma once

#include "dsp/meter/meter_feed.h"
#include "parameters/parameter_table.h"

namespace ferrox {

class EditorLink {
  public:
    // The feed the blocks meter into: the same object for the link's life (the machine asks once).
    virtual MeterFeed& meterFeed() = 0;
    // Any thread: the stored (normalised) value of a parameter of the meter group; the editor decides
    // what its meter makes of it.
    virtual void meterParameterChanged(ParameterId id, float value) = 0;
    // Any thread: the rate the meter is designed for.
    virtual void setVuSampleRate(double sampleRate) = 0;

  protected:
    ~EditorLink() = default;
};

}  // namespace ferrox
