# Shared by the two mingw-w64 toolchain files, which set _prefix and the processor first.
# The -posix variants carry std::thread; the default ones use the win32 thread model.
set(CMAKE_C_COMPILER ${_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${_prefix}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config must see only libraries built for this target, never the build machine's own .pc files.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${_prefix}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
