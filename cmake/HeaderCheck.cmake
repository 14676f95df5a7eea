# Every header of include/ and platform/ must compile on its own: a header
# that leans on what its includer happened to include first breaks the next
# deliverable that includes it in another order. One tiny source per header,
# built with the rest of the tree.
file(GLOB_RECURSE checked_headers CONFIGURE_DEPENDS
  RELATIVE ${CMAKE_SOURCE_DIR}
  ${CMAKE_SOURCE_DIR}/include/*.h
  ${CMAKE_SOURCE_DIR}/platform/*.h)

set(check_folder ${CMAKE_BINARY_DIR}/header-check)
set(check_sources)
foreach(header IN LISTS checked_headers)
  string(REGEX REPLACE "^include/" "" include_name ${header})
  string(MAKE_C_IDENTIFIER ${header} stem)
  set(source ${check_folder}/${stem}.cpp)
  set(text "#include \"${include_name}\"\n")
  if(EXISTS ${source})
    file(READ ${source} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${source} ${text})
  endif()
  list(APPEND check_sources ${source})
endforeach()

add_library(header_check OBJECT ${check_sources})
target_link_libraries(header_check PRIVATE platform platform_codecsdk platform_crypto platform_gfx platform_smb platform_ui platform_xml)
