# What `cmake --install` (and the Debian package) puts where: the program with its modules and what
# it reads under lib/kzw (KZW_INSTALL_DIR; kzw_add_module installs the modules), a link in bin, the
# desktop entry, the icon, the AppStream metainfo and the manual page.
include(GNUInstallDirs)
set(KZW_APP_ID org.yuecifang.kzw)
install(TARGETS KZW RUNTIME DESTINATION ${KZW_INSTALL_DIR})
install(FILES ${KZW_BIN_DIR}/wd.cfg ${KZW_BIN_DIR}/xs.cfg ${KZW_BIN_DIR}/dict.cfg DESTINATION ${KZW_INSTALL_DIR}
        OPTIONAL PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(DIRECTORY ${KZW_BIN_DIR}/books DESTINATION ${KZW_INSTALL_DIR} OPTIONAL
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES_MATCHING PATTERN "*.cfg")
install(DIRECTORY data/res DESTINATION ${KZW_INSTALL_DIR}
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The entry names the program where it is installed, and bin/kzw links to it: the prefix is known
# only at install time.
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(READ \"${CMAKE_SOURCE_DIR}/data/desktop/kzw.desktop.in\" entry)
  string(REPLACE \"@KZW_INSTALLED_PROGRAM@\" \"\${CMAKE_INSTALL_PREFIX}/${KZW_INSTALL_DIR}/kzw\" entry \"\${entry}\")
  file(WRITE \"\${root}/${CMAKE_INSTALL_DATADIR}/applications/kzw.desktop\" \"\${entry}\")
  message(STATUS \"Installing: \${root}/${CMAKE_INSTALL_DATADIR}/applications/kzw.desktop\")
  file(MAKE_DIRECTORY \"\${root}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK \"../${KZW_INSTALL_DIR}/kzw\" \"\${root}/${CMAKE_INSTALL_BINDIR}/kzw\" SYMBOLIC)
  message(STATUS \"Installing: \${root}/${CMAKE_INSTALL_BINDIR}/kzw\")")
install(FILES shell/themes/kzw.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES data/desktop/${KZW_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
