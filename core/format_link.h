// The one interface between the format-free core (processor, coefficient control, parameter table,
// editor and meter feed) and the adapter of a plug-in format. Parameter values come in from the
// format's store (the sample rate arrives through TapeMachine::sampleRateChanged); a user's edit goes
// out as begin, perform and end. Each adapter implements it once per plug-in instance.
#pragma once

#include "parameters/parameter_table.h"

namespace ferrox {

class FormatLink {
  public:
    // A parameter's value as the format's store holds it, normalised and limited to 0..1. Any thread.
    virtual float parameterValue(ParameterId id) const = 0;

    // A user's edit from the editor (user-interface thread). performEdit stores the value (the core
    // hears it back as a parameter change) and announces it to the host as automation.
    virtual void beginEdit(ParameterId id) = 0;
    virtual void performEdit(ParameterId id, float value) = 0;
    virtual void endEdit(ParameterId id) = 0;
    // A value the user typed: stored like an edit but not announced as automation.
    virtual void setTypedValue(ParameterId id, float value) = 0;
    // Lets the host do its own idle work while the user holds a control.
    virtual void hostIdle() {}
    // The editor's window has a new size in pixels (its screen's scale changed): the host may resize
    // its own window to fit.
    virtual void editorResized(int /*width*/, int /*height*/) {}

  protected:
    ~FormatLink() = default;
};

}  // namespace ferrox
