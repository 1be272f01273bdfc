# Installing, packaging and the checks of both: `cmake --install build --prefix DIR` puts bin/vdx,
# share/man/man1/vdx.1 and share/doc/verdax/README.md under DIR; `cpack -G DEB` in the build
# directory builds a Debian package with the libraries it needs as dependencies.
include(GNUInstallDirs)

target_compile_definitions(vdx_lib PRIVATE VDX_VERSION="${PROJECT_VERSION}")

install(TARGETS vdx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/doc/vdx.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME verdax)
set(CPACK_PACKAGE_VENDOR "VERDAX developers")
set(CPACK_PACKAGE_CONTACT "VERDAX developers <verdax@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "full-screen DOS-style file utility: split, join, encrypt, compare")
set(CPACK_PACKAGE_DESCRIPTION
    "VERDAX is a keyboard-driven file utility on an 80 x 25 screen in code page 437, in the\
 spirit of a classic DOS tool: it splits files into floppy-sized parts and joins them, encrypts\
 and decrypts files, compares them byte by byte and shows an ASCII map and key codes. DOS drive\
 letters are host directories.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The libraries the binary links (ncursesw, libtinfo, the C++ runtime) come from dpkg-shlibdeps;
# libvterm, which draws host programs at the prompt, is named as well.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libvterm0")
include(CPack)

# Checks that need no terminal: the command line, the manual page, installing and packaging.
add_test(NAME cli.command_line
         COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/cli/test_command_line.py $<TARGET_FILE:vdx>)
add_test(NAME cli.man_page COMMAND sh ${CMAKE_SOURCE_DIR}/tests/cli/lint_man_page.sh
                                   ${CMAKE_SOURCE_DIR}/doc/vdx.1)
add_test(NAME cli.install COMMAND bash ${CMAKE_SOURCE_DIR}/tests/cli/install_test.sh
                                  ${CMAKE_BINARY_DIR})
set_tests_properties(cli.install PROPERTIES TIMEOUT 300 RESOURCE_LOCK vdx_install)
