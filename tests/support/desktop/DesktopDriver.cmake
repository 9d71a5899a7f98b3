# The desktop driver (Desktop.h), one library a window system: pastrel_add_test links the one
# its WINDOW_SYSTEM names. Included by the tests and by the soak benchmark, whichever comes first.
if(NOT TARGET pastrel_test_desktop_x11)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TEST_DESKTOP_XCB REQUIRED IMPORTED_TARGET xcb)
  add_library(pastrel_test_desktop_x11 STATIC ${CMAKE_CURRENT_LIST_DIR}/Desktop.cpp ${CMAKE_CURRENT_LIST_DIR}/x11/X11Desktop.cpp)
  target_include_directories(pastrel_test_desktop_x11 PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(pastrel_test_desktop_x11 PUBLIC Qt6::Gui PRIVATE PkgConfig::TEST_DESKTOP_XCB)
  target_compile_definitions(pastrel_test_desktop_x11 PUBLIC PASTREL_TEST_WINDOW_SYSTEM="x11")
endif()

# The Wayland one, on the private headless sway: built where libwayland-client and its scanner
# are, with our own virtual pointer made from our description of the protocol.
if(NOT TARGET pastrel_test_desktop_wayland)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TEST_DESKTOP_WAYLAND IMPORTED_TARGET wayland-client)
  find_program(TEST_DESKTOP_WAYLAND_SCANNER wayland-scanner)
  if(TEST_DESKTOP_WAYLAND_FOUND AND TEST_DESKTOP_WAYLAND_SCANNER)
    enable_language(C)
    set(xml ${CMAKE_CURRENT_LIST_DIR}/wayland/wlr-virtual-pointer-unstable-v1.xml)
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/desktop-wayland)
    add_custom_command(
      OUTPUT ${generated}/wlr-virtual-pointer-unstable-v1-client-protocol.h ${generated}/wlr-virtual-pointer-unstable-v1-protocol.c
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
      COMMAND ${TEST_DESKTOP_WAYLAND_SCANNER} client-header ${xml} ${generated}/wlr-virtual-pointer-unstable-v1-client-protocol.h
      COMMAND ${TEST_DESKTOP_WAYLAND_SCANNER} private-code ${xml} ${generated}/wlr-virtual-pointer-unstable-v1-protocol.c
      DEPENDS ${xml}
      VERBATIM)
    add_executable(pastrel_virtual_pointer ${CMAKE_CURRENT_LIST_DIR}/wayland/virtual_pointer.cpp
                   ${generated}/wlr-virtual-pointer-unstable-v1-client-protocol.h ${generated}/wlr-virtual-pointer-unstable-v1-protocol.c)
    target_include_directories(pastrel_virtual_pointer PRIVATE ${generated})
    target_link_libraries(pastrel_virtual_pointer PRIVATE PkgConfig::TEST_DESKTOP_WAYLAND)

    add_library(pastrel_test_desktop_wayland STATIC ${CMAKE_CURRENT_LIST_DIR}/Desktop.cpp ${CMAKE_CURRENT_LIST_DIR}/wayland/WaylandDesktop.cpp)
    target_include_directories(pastrel_test_desktop_wayland PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
    target_link_libraries(pastrel_test_desktop_wayland PUBLIC Qt6::Gui)
    target_compile_definitions(pastrel_test_desktop_wayland PUBLIC PASTREL_TEST_WINDOW_SYSTEM="wayland"
                               PRIVATE PASTREL_VIRTUAL_POINTER="$<TARGET_FILE:pastrel_virtual_pointer>")
    add_dependencies(pastrel_test_desktop_wayland pastrel_virtual_pointer)
  endif()
endif()
