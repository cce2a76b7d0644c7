# The Debian package (`bash scripts/package.sh`, or `cpack` in the build tree). CPack's DEB generator
# packs what the install rules put in place, from the build tree as it is; dpkg-shlibdeps derives the
# library dependencies from the program itself (the web engine's helper process comes with the web
# engine's own entry). Recommended: the speech-dispatcher voice, a Chinese font, and Qt's Wayland
# platform, so that a Wayland desktop draws the program natively (sharp at fractional scales)
# instead of through XWayland.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kzw)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "悦词坊")
set(CPACK_PACKAGE_CONTACT "悦词坊 developers <packages@yuecifang.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "English vocabulary trainer for Chinese-speaking learners")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "悦词坊 shows the CET-6 word list, filters it by initial letter\n"
       "and by three personal memory levels, and shows each word as a\n"
       "page with its Chinese gloss. It runs review rounds, charts\n"
       "progress, speaks words and exports lists for card programs, and\n"
       "looks up any word of a page with a double click.\n"
       "Each account keeps its own levels and history.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (standard buttons, dialogs, a page's context menu) in Chinese, like the program's.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
# The spelling suggestions of a word not found read the en_US dictionary.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-speech-speechd-plugin, fonts-wqy-microhei | fonts-noto-cjk, qt6-wayland, hunspell-en-us")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Adds what only the package has: no update source of its own, the copyright file, the changelog
# and the manual page.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/KzwPackageStage.cmake)
# CPack hands every CPACK_ variable to that script.
set(CPACK_KZW_PACKAGE_FILES ${CMAKE_SOURCE_DIR}/data/package)
set(CPACK_KZW_INSTALL_DIR ${KZW_INSTALL_DIR})
include(CPack)
