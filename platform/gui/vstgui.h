// The whole toolkit in one include.
#pragma once

#include "platform/gui/canimknob.h"
#include "platform/gui/cbitmap.h"
#include "platform/gui/cbuttons.h"
#include "platform/gui/ccolor.h"
#include "platform/gui/ccontrol.h"
#include "platform/gui/ccontrollistener.h"
#include "platform/gui/cdrawcontext.h"
#include "platform/gui/ceditorinterface.h"
#include "platform/gui/cframe.h"
#include "platform/gui/cgeometry.h"
#include "platform/gui/chorizontalswitch.h"
#include "platform/gui/cknob.h"
#include "platform/gui/conoffbutton.h"
#include "platform/gui/ctextedit.h"
#include "platform/gui/cverticalswitch.h"
#include "platform/gui/cview.h"
