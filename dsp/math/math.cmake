# ferrox::exp, sin, cos, tan, sinh in ferrox_dsp; included by dsp/CMakeLists.txt after ferrox_dsp is defined.
target_sources(ferrox_dsp PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/exponential.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trigonometric.cpp)
