# Windows-only parts of a plug-in library build.
include_guard(GLOBAL)

set(FERROX_FILE_DESCRIPTION "Tape Recorder Emulation VST")
set(_ferrox_windows_dir ${CMAKE_CURRENT_LIST_DIR})
if(WIN32)
  enable_language(RC)
endif()

# ferrox_windows_plugin_resources(TARGET INTERNAL_NAME PRODUCT_NAME)
#   Adds the version resource to a plug-in DLL target: file description, product and internal name, the
#   original file name (the target's output file) and the project version, 1.3.1.0 shown as "1.31".
function(ferrox_windows_plugin_resources R_TARGET R_INTERNAL_NAME R_PRODUCT_NAME)
  if(NOT R_TARGET OR NOT R_INTERNAL_NAME OR NOT R_PRODUCT_NAME)
    message(FATAL_ERROR "ferrox_windows_plugin_resources(TARGET INTERNAL_NAME PRODUCT_NAME): missing argument")
  endif()
  if(NOT TARGET ${R_TARGET})
    message(FATAL_ERROR "ferrox_windows_plugin_resources: no target ${R_TARGET}")
  endif()
  if(NOT WIN32)
    return()
  endif()

  # The four-part numeric version, and its text form: the patch digit joins the minor one, 1.3.1 -> "1.31".
  set(_parts "")
  foreach(_name MAJOR MINOR PATCH TWEAK)
    set(_part "${CMAKE_PROJECT_VERSION_${_name}}")
    if(_part STREQUAL "")
      set(_part 0)
    endif()
    set(_${_name} ${_part})
    list(APPEND _parts ${_part})
  endforeach()
  list(JOIN _parts "," FERROX_RC_VERSION_COMMAS)
  set(FERROX_RC_VERSION_TEXT "${_MAJOR}.${_MINOR}${_PATCH}")
  set(FERROX_RC_FILE_DESCRIPTION "${FERROX_FILE_DESCRIPTION}")
  set(FERROX_RC_INTERNAL_NAME "${R_INTERNAL_NAME}")
  set(FERROX_RC_PRODUCT_NAME "${R_PRODUCT_NAME}")
  # Resolved at generation time, so it follows the target's OUTPUT_NAME and suffix.
  set(FERROX_RC_ORIGINAL_FILENAME "$<TARGET_FILE_NAME:${R_TARGET}>")

  set(_stage ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET}_version.rc.in)
  set(_rc ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET}_version.rc)
  configure_file(${_ferrox_windows_dir}/../resources/version/version.rc.in ${_stage} @ONLY)
  file(GENERATE OUTPUT ${_rc} INPUT ${_stage})
  target_sources(${R_TARGET} PRIVATE ${_rc})
endfunction()
