// The scale of the screen a window is on, as the desktop says it (1 = 96 dots per inch).
#pragma once

namespace ferrox::os {

// X11: FERROX_UI_SCALE when set to a positive number, else the resource database's Xft.dpi / 96 (as
// the server held it when first asked in this process), else GDK_SCALE, else 1. Windows: the DPI of
// `parentWindow` (of the system when null) / 96, which is 1 in a process that is not DPI-aware. Any factor;
// the caller picks the nearest scale it draws at.
double screenScale(void* parentWindow);

#if !defined(_WIN32)
// Xft.dpi / 96 of an X resource database's text (RESOURCE_MANAGER, as xrdb sets it); 0 without one.
double xftScaleOf(const char* resources);
#endif

// Parses a scale factor as an environment variable gives it ("1.5", "2"); 0 for a text that is not a
// finite positive number.
double parseScaleFactor(const char* text);

}  // namespace ferrox::os
