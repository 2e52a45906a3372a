// The binding of an edition with editor (FERROX_EDITION names its traits).
#include <memory>

#include "editor/ferrox_tapedeck_gui.h"
#include "shell/aeffguieditor.h"
#include "shell/ferrox_tapedeck.h"
#include "shell/vst_edition.h"

static_assert(ferrox::FERROX_EDITION.hasEditor, "this binding gives the edition its editor");

namespace {

void attachTapedeckEditor(FerroxTapedeck& effect) {
    auto editor = std::make_unique<ferrox::FerroxTapedeckGUI>(effect.formatLink());
    effect.machine().attachEditor(editor.get());
    // Its constructor registers it with setEditor, which raises effFlagsHasEditor; the effect deletes it.
    new AEffGUIEditor(&effect, std::move(editor));
}

}  // namespace

const ferrox::VstEdition& ferrox::thisEdition() {
    static const VstEdition edition{FERROX_EDITION, &attachTapedeckEditor};
    return edition;
}
