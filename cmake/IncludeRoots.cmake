# What a target may include. The repository root is never on an include
# path: each target sees include/ (the interfaces that cross deliverables),
# platform/ through the platform targets, its own folder and the common/
# modules it names. A deliverable that includes another's private header does
# not build.
#
# Headers keep their folder in the include ("RovaTool/records/CRovaBuffer.h"), so
# each visible folder is reached through a root of its own in the build tree
# that holds a link to it and nothing else.

set(VYRA_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)

# The root that shows <folder> of the source tree as "<prefix>/..." and nothing
# else; made once, returned in out.
function(vyra_include_root out root prefix folder)
  set(dir ${VYRA_INCLUDE_ROOTS}/${root})
  get_filename_component(parent ${dir}/${prefix} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${dir}/${prefix})
    file(CREATE_LINK ${folder} ${dir}/${prefix} SYMBOLIC)
  endif()
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

# Lets target include the private headers of the deliverable in the top-level
# folder <owner>: its own sources, and its tests.
function(vyra_private_headers target owner)
  vyra_include_root(root private/${owner} ${owner} ${CMAKE_SOURCE_DIR}/${owner})
  target_include_directories(${target} PRIVATE ${root})
endfunction()

# A module of a topic folder of common/ (common/<topic>/): the sources several
# deliverables compile in, as the target common_<name>, included as
# "common/<topic>/<header>". It publishes only its own headers, brings the
# libraries it needs and names the common modules (USES) and other libraries
# (HEADER_LIBRARIES) its headers include, which its users link with it. Its
# headers are among its sources, so scripts/check-components knows their owner.
#   vyra_add_common(<name> HEADERS h... [SOURCES cpp...] [USES module...] [HEADER_LIBRARIES lib...]
#                   [LIBRARIES lib...])
function(vyra_add_common name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "HEADERS;SOURCES;USES;HEADER_LIBRARIES;LIBRARIES")
  set(target common_${name})
  set(root ${VYRA_INCLUDE_ROOTS}/common/${name})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(header IN LISTS ARG_HEADERS)
    vyra_include_root(header_root common/${name} ${folder}/${header} ${CMAKE_CURRENT_SOURCE_DIR}/${header})
  endforeach()
  list(TRANSFORM ARG_USES PREPEND common_)
  if(ARG_SOURCES)
    add_library(${target} STATIC ${ARG_SOURCES} ${ARG_HEADERS})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC platform ${ARG_USES} ${ARG_HEADER_LIBRARIES} PRIVATE ${ARG_LIBRARIES})
  else()
    add_library(${target} INTERFACE ${ARG_HEADERS})
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE platform ${ARG_USES} ${ARG_HEADER_LIBRARIES} ${ARG_LIBRARIES})
  endif()
endfunction()
