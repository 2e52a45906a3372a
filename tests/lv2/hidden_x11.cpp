// A stand-in named libX11.so.6 with none of X11's functions, found first on the library path of the
// headless test: a binary that needed X11 would fail to load against it, and the test can tell that
// the real library is hidden.
extern "C" __attribute__((visibility("default"))) const int ferrox_x11_stand_in = 1;
