// The binding of an edition without editor (FERROX_EDITION names its traits).
#include "shell/vst_edition.h"

static_assert(!ferrox::FERROX_EDITION.hasEditor, "an edition with editor needs the binding that makes it");

const ferrox::VstEdition& ferrox::thisEdition() {
    static const VstEdition edition{FERROX_EDITION, nullptr};
    return edition;
}
