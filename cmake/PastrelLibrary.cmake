# pastrel_library(NAME [FLAT] LIBS ...): a static library of every .cpp and .h under the current
# folder and the folders below it (FLAT: this folder only, for a folder whose subfolders are
# targets of their own), with src/ as the include root, so a subsystem adds files without
# touching build scripts. A main.cpp is a program's, never the library's.
function(pastrel_library name)
  cmake_parse_arguments(L "FLAT" "" "LIBS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(L_FLAT)
    file(GLOB srcs CONFIGURE_DEPENDS ${patterns})
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${patterns})
  endif()
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_LIBS})
endfunction()
