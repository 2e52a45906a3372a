# ferrox_math: ferrox::exp, sin, cos, tan, sinh, a library of its own so that the controls' decibel
# conversion links it without the rest of dsp. Included by dsp/CMakeLists.txt after ferrox_dsp is defined.
add_library(ferrox_math STATIC
  ${CMAKE_CURRENT_LIST_DIR}/exponential.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trigonometric.cpp)
target_include_directories(ferrox_math PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(ferrox_math PUBLIC ferrox_flags)
target_link_libraries(ferrox_dsp PUBLIC ferrox_math)
