# Deliverables keep their Windows names: a library is "<Name>.so" (no "lib"
# prefix), an importer plug-in "<Name>.yoli", an exporter plug-in "<Name>.jovex".
# Every one links the platform layer, sees the shared interface headers and
# includes its own headers by folder ("RovaTool/records/CRovaBuffer.h").
#
# A deliverable's export definitions are "<Name>.exports" beside its sources,
# one name a line, as a Windows module-definition file lists them: only those
# names leave the library, and a test checks that exactly they are defined.

function(_vyra_deliverable name suffix)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ${suffix})
  target_link_libraries(${name} PRIVATE platform)
  if(CMAKE_CURRENT_SOURCE_DIR STREQUAL ${CMAKE_SOURCE_DIR}/${name})
    vyra_private_headers(${name} ${name})
  endif()
  target_link_options(${name} PRIVATE -Wl,--no-undefined)

  set(exports ${CMAKE_CURRENT_SOURCE_DIR}/${name}.exports)
  if(EXISTS ${exports})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${exports})
    file(STRINGS ${exports} names REGEX "^[A-Za-z_][A-Za-z0-9_]*$")
    list(JOIN names ";\n    " globals)
    set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
    file(WRITE ${map} "{\n  global:\n    ${globals};\n  local: *;\n};\n")
    target_link_options(${name} PRIVATE -Wl,--version-script=${map})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
    add_test(NAME ${name}.Exports COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-exports $<TARGET_FILE:${name}> ${exports})
  endif()
endfunction()

function(vyra_add_library name)
  _vyra_deliverable(${name} ".so" ${ARGN})
endfunction()

function(vyra_add_importer name)
  _vyra_deliverable(${name} ".yoli" ${ARGN})
endfunction()

function(vyra_add_exporter name)
  _vyra_deliverable(${name} ".jovex" ${ARGN})
endfunction()

# A deliverable's test program: GoogleTest, one CTest entry per test. It sees
# what a deliverable sees, the test support ("support/..."), and the private
# headers of a deliverable only when it names them with vyra_private_headers.
function(vyra_add_test_program name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE platform test_support GTest::gtest GTest::gtest_main GTest::gmock)
  # The product loads the emulated GPU from the program folder when a test
  # switches it on, in this program or in one it starts.
  add_dependencies(${name} platform_hw_emulated)
  # The programs that run threads also build under ThreadSanitizer, where
  # only they are built (target "threaded_tests") and run (label "threaded").
  set(properties)
  if(name IN_LIST VYRA_THREADED_TEST_PROGRAMS)
    set(properties PROPERTIES LABELS threaded)
    add_dependencies(threaded_tests ${name})
  endif()
  # Parameterised cases keep the names their suites give them, not a dump of
  # the parameter's bytes.
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROGRAM_FOLDER} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES ${properties})
endfunction()
