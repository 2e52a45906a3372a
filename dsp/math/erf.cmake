# ferrox::erf in ferrox_dsp; included by dsp/CMakeLists.txt after ferrox_dsp is defined.
target_sources(ferrox_dsp PRIVATE ${CMAKE_CURRENT_LIST_DIR}/erf.cpp)

# A four-lane AVX2 path for erfArray, chosen at run time. Built without FMA, so it gives the scalar bits.
if(FERROX_RUNTIME_AVX)
  target_sources(ferrox_dsp PRIVATE ${CMAKE_CURRENT_LIST_DIR}/erf_avx2.cpp)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/erf_avx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2;-mno-fma")
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/erf.cpp PROPERTIES COMPILE_DEFINITIONS FERROX_ERF_HAS_AVX2)
endif()
