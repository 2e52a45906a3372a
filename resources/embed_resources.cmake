# cmake -DOUTPUT=<file.cpp> -DTYPE=<resource type> -DRESOURCES="<id>=<path>|..." -P embed_resources.cmake
# Writes a C++ source that holds the bytes of each file and registers them with the resource lookup
# of platform/os under their ids, so that Linux builds find the same resources as Windows builds.
if(NOT OUTPUT OR NOT TYPE OR NOT RESOURCES)
  message(FATAL_ERROR "embed_resources.cmake: OUTPUT, TYPE and RESOURCES are required")
endif()

string(REPLACE "|" ";" RESOURCES "${RESOURCES}")
set(_arrays "")
set(_entries "")
set(_count 0)
foreach(_pair IN LISTS RESOURCES)
  string(REGEX MATCH "^([0-9]+)=(.+)$" _ok "${_pair}")
  if(NOT _ok)
    message(FATAL_ERROR "embed_resources.cmake: bad entry '${_pair}' (want <id>=<path>)")
  endif()
  set(_id ${CMAKE_MATCH_1})
  set(_path ${CMAKE_MATCH_2})
  if(NOT EXISTS "${_path}")
    message(FATAL_ERROR "embed_resources.cmake: missing ${_path}")
  endif()
  file(READ "${_path}" _hex HEX)
  string(LENGTH "${_hex}" _length)
  if(_length EQUAL 0)
    message(FATAL_ERROR "embed_resources.cmake: empty ${_path}")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  string(APPEND _arrays "// ${_path}\nconst unsigned char kResource${_id}[] = {${_bytes}};\n\n")
  string(APPEND _entries "    {${_id}, \"${TYPE}\", kResource${_id}, sizeof(kResource${_id})},\n")
  math(EXPR _count "${_count} + 1")
endforeach()

file(WRITE "${OUTPUT}.tmp"
"// Generated at build time by resources/embed_resources.cmake. Do not edit.
#include \"platform/os/resource_lookup.h\"

namespace {

${_arrays}const ferrox::os::EmbeddedResource kTable[] = {
${_entries}};

const bool registered = ferrox::os::registerEmbeddedResources(kTable, ${_count});

}  // namespace
")
# Touch the output only when it changed, so an unchanged skin does not rebuild the library.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
