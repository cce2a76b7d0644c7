# Runs in CPack after the install rules have filled the staging folder of the Debian package, and
# adds what only the package has: no online update of its own (the package manager updates the
# program), the copyright file, the changelog and the manual page.
set(KZW_PACKAGE_FILES "${CPACK_KZW_PACKAGE_FILES}")
set(KZW_INSTALL_DIR "${CPACK_KZW_INSTALL_DIR}")
set(root "${CPACK_TEMPORARY_DIRECTORY}/usr")
if(NOT IS_DIRECTORY "${root}")
  message(FATAL_ERROR "kzw: nothing staged under ${root}")
endif()
file(WRITE "${root}/${KZW_INSTALL_DIR}/packaged" "deb\n")
file(COPY "${KZW_PACKAGE_FILES}/copyright" DESTINATION "${root}/share/doc/kzw")
file(MAKE_DIRECTORY "${root}/share/man/man1")
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND ${GZIP} -9n -c "${KZW_PACKAGE_FILES}/changelog"
                OUTPUT_FILE "${root}/share/doc/kzw/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${GZIP} -9n -c "${KZW_PACKAGE_FILES}/kzw.1"
                OUTPUT_FILE "${root}/share/man/man1/kzw.1.gz" COMMAND_ERROR_IS_FATAL ANY)
