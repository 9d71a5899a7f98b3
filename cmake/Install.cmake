# The installed program: its folder under lib/pastrel (executable, clipboard keepers, help viewer and help file,
# tab control, sound and printing modules), a launcher in bin/, the menu entry and the icon in the hicolor theme.
# `cmake --install BUILD --prefix P`, or a Debian package with `cpack -G DEB` in BUILD.
include(GNUInstallDirs)
set(pastrel_dir lib/pastrel)

install(TARGETS pastrel RUNTIME DESTINATION ${pastrel_dir})
if(TARGET pastrel-keeper)
  install(TARGETS pastrel-keeper RUNTIME DESTINATION ${pastrel_dir})
endif()
if(TARGET pastrel-wl-keeper)
  install(TARGETS pastrel-wl-keeper RUNTIME DESTINATION ${pastrel_dir})
endif()
install(TARGETS pastrel_tabctl pastrel_sound_module pastrel_print_module LIBRARY DESTINATION ${pastrel_dir})
install(DIRECTORY ${PASTREL_APP_DIR}/media DESTINATION ${pastrel_dir})
# Marks the folder as installed: memories then go to each user's data folder (Environment.h).
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/pastrel.installed DESTINATION ${pastrel_dir})
if(TARGET pastrel-help)
  install(TARGETS pastrel-help RUNTIME DESTINATION ${pastrel_dir})
  install(FILES ${PASTREL_APP_DIR}/PT32.HLP ${PASTREL_APP_DIR}/PT32.qch DESTINATION ${pastrel_dir})
endif()
install(PROGRAMS ${PROJECT_SOURCE_DIR}/resources/desktop/pastrel-launcher.sh
        DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME pastrel)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/pastrel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon at the theme's sizes, drawn from the program's own 32 x 32 picture.
add_executable(pastrel_makeicons ${PROJECT_SOURCE_DIR}/resources/desktop/makeicons.cpp)
target_link_libraries(pastrel_makeicons PRIVATE Qt6::Gui)
set_target_properties(pastrel_makeicons PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(icon_src ${PROJECT_SOURCE_DIR}/resources/icon/icon_0.xpm)
set(icon_out ${CMAKE_BINARY_DIR}/icons/hicolor)
add_custom_command(
  OUTPUT ${icon_out}/256x256/apps/pastrel.png
  COMMAND pastrel_makeicons ${icon_src} ${icon_out}
  DEPENDS pastrel_makeicons ${icon_src}
  COMMENT "Drawing the program icon at the theme's sizes")
add_custom_target(pastrel_icons ALL DEPENDS ${icon_out}/256x256/apps/pastrel.png)
install(DIRECTORY ${icon_out} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

set(CPACK_PACKAGE_NAME pastrel)
set(CPACK_PACKAGE_VENDOR "Pastrel")
set(CPACK_PACKAGE_CONTACT "Pastrel developers <pastrel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Clipboard memories: nine each of text, bitmaps and metafiles")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries do not say: the toolkit's X11 and Wayland platform plugins, the help
# engine's database driver, the sound back end and the Japanese fonts the program draws with;
# and the Wayland client library where the Wayland room is built.
set(pastrel_depends "qt6-qpa-plugins, qt6-wayland, libqt6sql6-sqlite, libqt6multimedia6, fonts-ipafont-gothic, fonts-ipafont-mincho")
if(TARGET pastrel_wayland)
  string(APPEND pastrel_depends ", libwayland-client0")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${pastrel_depends}")
include(CPack)
