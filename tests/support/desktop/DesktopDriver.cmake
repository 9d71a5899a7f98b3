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
