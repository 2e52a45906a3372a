# Flags shared by every target of ours: the language, warnings, reproducible floating point, hidden
# symbols. The plug-in project and the projects of the wine tests include it.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
add_library(ferrox_flags INTERFACE)
target_compile_options(ferrox_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  # Signal arithmetic must round exactly as written on every build: no fused multiply-add.
  -ffp-contract=off -fno-fast-math)
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "i.86|x86")
  # 32-bit x86: SSE2 double arithmetic instead of the x87 stack, so results match the 64-bit builds.
  target_compile_options(ferrox_flags INTERFACE -msse2 -mfpmath=sse)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86|x86")
  # Jumps kept clear of 32-byte boundaries. On Intel cores with the jump-erratum microcode a loop whose
  # branch touches one runs from the legacy decoders, which moved the cost of the same signal code by
  # 10 % and more from one build to the next. Padding only: the instructions are the same.
  target_compile_options(ferrox_flags INTERFACE -Wa,-mbranches-within-32B-boundaries)
endif()
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

option(FERROX_WERROR "Treat warnings as errors" OFF)
if(FERROX_WERROR)
  target_compile_options(ferrox_flags INTERFACE -Werror)
endif()

set(FERROX_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread")
if(FERROX_SANITIZE)
  add_compile_options(-fsanitize=${FERROX_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${FERROX_SANITIZE})
endif()

if(WIN32)
  # A DLL that needs only system libraries: the runtime is linked in.
  add_link_options(-static-libgcc -static-libstdc++ -static)
endif()
