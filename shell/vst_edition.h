// What makes a plug-in library one edition: the edition's traits, and how the effect gets the
// editor when the edition has one. Each library defines thisEdition() once, in its edition's binding
// (edition_with_editor.cpp or edition_without_editor.cpp, compiled with FERROX_EDITION naming the
// traits object of parameters/edition.h).
#pragma once

#include "parameters/edition.h"

class FerroxTapedeck;

namespace ferrox {

struct VstEdition {
    const Edition& traits;
    // Creates the editor over the effect, registers it and attaches it to the effect's machine; null
    // for an edition without editor.
    void (*attachEditor)(FerroxTapedeck& effect);
};

const VstEdition& thisEdition();

}  // namespace ferrox
