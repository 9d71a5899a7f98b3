# The soak driver, shared by the long run (bench/soak) and its short run among the tests.
if(NOT TARGET pastrel_soak)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SOAK_XCB REQUIRED IMPORTED_TARGET xcb)
  include(${PROJECT_SOURCE_DIR}/tests/support/desktop/DesktopDriver.cmake)
  add_library(pastrel_soak STATIC ${CMAKE_CURRENT_LIST_DIR}/Soak.cpp)
  target_include_directories(pastrel_soak
    PUBLIC ${CMAKE_CURRENT_LIST_DIR}
    PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_libraries(pastrel_soak PUBLIC Qt6::Gui PRIVATE pastrel_platform pastrel_test_desktop_x11 PkgConfig::SOAK_XCB)
  target_compile_definitions(pastrel_soak PUBLIC
    PASTREL_SOAK_PROGRAM="$<TARGET_FILE:pastrel>"
    PASTREL_SOAK_TABCTL="$<TARGET_FILE:pastrel_tabctl>"
    PASTREL_SOAK_GLYPHS="${PROJECT_SOURCE_DIR}/resources/toolbar"
    PASTREL_SOAK_WMF="${PROJECT_SOURCE_DIR}/tests/picture/fixtures")
  add_dependencies(pastrel_soak pastrel pastrel_tabctl)
endif()
