# ferrox_add_edition(TARGET TRAITS <object> [WITH_EDITOR] SHELL_LIBRARY <lib> INTERNAL_NAME <name>
#                    PRODUCT_NAME <text>)
# One edition: the static library SHELL_LIBRARY (the effect bound to the traits object TRAITS of
# parameters/edition.h, with the editor when WITH_EDITOR says it has one; tests link it) and the
# plug-in library TARGET made of it.
function(ferrox_add_edition target)
  cmake_parse_arguments(E "WITH_EDITOR" "TRAITS;SHELL_LIBRARY;INTERNAL_NAME;PRODUCT_NAME" "" ${ARGN})
  set(shell_dir ${PROJECT_SOURCE_DIR}/shell)
  if(E_WITH_EDITOR)
    add_library(${E_SHELL_LIBRARY} STATIC ${shell_dir}/edition_with_editor.cpp)
    target_link_libraries(${E_SHELL_LIBRARY} PUBLIC ferrox_vst_editor ferrox_editor)
  else()
    add_library(${E_SHELL_LIBRARY} STATIC ${shell_dir}/edition_without_editor.cpp)
  endif()
  target_compile_definitions(${E_SHELL_LIBRARY} PRIVATE FERROX_EDITION=${E_TRAITS})
  target_link_libraries(${E_SHELL_LIBRARY} PUBLIC ferrox_shell_core ferrox_flags)
  ferrox_add_plugin(${target} SHELL_LIBRARY ${E_SHELL_LIBRARY} INTERNAL_NAME ${E_INTERNAL_NAME}
    PRODUCT_NAME "${E_PRODUCT_NAME}")
endfunction()

# ferrox_add_plugin(TARGET SHELL_LIBRARY <lib> INTERNAL_NAME <name> PRODUCT_NAME <text>)
# One plug-in library: the exported entry linked with an edition's shell. It exports VSTPluginMain and
# main and nothing else; it is named TARGET.so on Linux, TARGET_x64.dll on 64-bit and TARGET.dll on
# 32-bit Windows.
include(${CMAKE_CURRENT_LIST_DIR}/FerroxWindows.cmake OPTIONAL)

function(ferrox_add_plugin target)
  cmake_parse_arguments(P "" "SHELL_LIBRARY;INTERNAL_NAME;PRODUCT_NAME" "" ${ARGN})
  add_library(${target} SHARED ${PROJECT_SOURCE_DIR}/shell/entry.cpp)
  target_link_libraries(${target} PRIVATE ${P_SHELL_LIBRARY} ferrox_flags)
  set_target_properties(${target} PROPERTIES PREFIX "")

  if(WIN32)
    # A release DLL carries no debug information (the static C runtime brings some 280 KB of it).
    target_link_options(${target} PRIVATE $<$<CONFIG:Release>:-s>)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set_target_properties(${target} PROPERTIES OUTPUT_NAME ${target}_x64)
    endif()
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/shell/exports.def)
    if(COMMAND ferrox_windows_plugin_resources)
      ferrox_windows_plugin_resources(${target} ${P_INTERNAL_NAME} "${P_PRODUCT_NAME}")
    endif()
  else()
    set(map ${PROJECT_SOURCE_DIR}/shell/exports.map)
    target_link_options(${target} PRIVATE -Wl,--version-script=${map})
    if(NOT FERROX_SANITIZE)
      # Every symbol resolved at link time (the sanitizer runtimes come from the host process).
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
  endif()
endfunction()
