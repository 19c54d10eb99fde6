# Installation and packaging: the program, its shipped data, the launcher, the
# desktop entry, the icons and the licence; CPack builds a .deb from the same
# rules.
#
# Layout under the prefix (freedesktop and Debian conventions):
#   bin/tarm                               launcher (packaging/launcher.sh.in)
#   libexec/tarm/tarm                      the program itself
#   libexec/tarm/tarm-pagecheck            its page check's helper process
#   share/tarm/data/                       shipped data, read-only
#   share/tarm/data.sha256                 the shipped data's SHA-256 sums
#   share/applications/tarm.desktop        menu entry
#   share/icons/hicolor/*/apps/tarm.*      program icon, SVG and 16..256 px
#   share/doc/tarm/copyright               licence (Debian's machine-readable form)
#   share/man/man1/tarm.1.gz               manual page
#
# The program uses its current directory as its data directory; the launcher
# gives every user a writable one under the XDG data home, made from
# share/tarm/data. The program's file name stays "tarm": the standard error
# box takes its caption from it.

include(GNUInstallDirs)

set(tarm_source ${PROJECT_SOURCE_DIR})

# Folders the install makes are 755 whatever the umask, as a package needs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # Windows: the program, its data and the licence side by side; the
  # shortcut that starts it names a writable copy of the data folder as its
  # working folder (see README).
  install(TARGETS tarm tarm-pagecheck RUNTIME DESTINATION .)
  install(DIRECTORY ${tarm_source}/data/ DESTINATION data)
  install(FILES ${tarm_source}/LICENSE DESTINATION . RENAME LICENSE.txt)
  return()
endif()

set(TARM_INSTALL_PROGRAMDIR ${CMAKE_INSTALL_LIBEXECDIR}/tarm)
set(TARM_INSTALL_DATAROOT ${CMAKE_INSTALL_DATADIR}/tarm/data)
set(TARM_INSTALL_HASHLIST ${TARM_INSTALL_DATAROOT}.sha256)
set(TARM_INSTALL_APPLICATIONSDIR ${CMAKE_INSTALL_DATADIR}/applications)
set(TARM_INSTALL_ICONSDIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
set(TARM_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/tarm)

set(tarm_file_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(tarm_program_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The program, and beside it the helper it runs the page check in (it
# looks in its own folder).
install(TARGETS tarm tarm-pagecheck RUNTIME DESTINATION ${TARM_INSTALL_PROGRAMDIR})

# The shipped data, byte for byte (Windows-1251, CR LF). Nobody but the
# installer may write there; users work on their own copies.
install(DIRECTORY ${tarm_source}/data/ DESTINATION ${TARM_INSTALL_DATAROOT}
  FILE_PERMISSIONS ${tarm_file_mode}
  DIRECTORY_PERMISSIONS ${tarm_program_mode})

# The SHA-256 sum of every shipped file, made again whenever a file of data/
# changes: the launcher replaces a user's copy that still matches the sum it
# was installed with, so a new help page reaches users who never edited it.
file(GLOB_RECURSE tarm_data_files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${tarm_source}/data/*)
set(tarm_hash_list ${PROJECT_BINARY_DIR}/packaging/data.sha256)
add_custom_command(OUTPUT ${tarm_hash_list}
  COMMAND ${CMAKE_COMMAND} -DTARM_DATA_DIR=${tarm_source}/data -DTARM_HASH_LIST=${tarm_hash_list}
    -P ${tarm_source}/packaging/shipped-hashes.cmake
  DEPENDS ${tarm_data_files} ${tarm_source}/packaging/shipped-hashes.cmake
  COMMENT "Listing the shipped data's SHA-256 sums"
  VERBATIM)
add_custom_target(tarm_shipped_hashes ALL DEPENDS ${tarm_hash_list})
install(FILES ${tarm_hash_list} DESTINATION ${CMAKE_INSTALL_DATADIR}/tarm PERMISSIONS ${tarm_file_mode})

# The launcher finds the program and the data relative to itself, so the
# installed tree works under any prefix and can be moved.
file(RELATIVE_PATH TARM_LAUNCHER_TO_PROGRAM
  /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${TARM_INSTALL_PROGRAMDIR}/tarm)
file(RELATIVE_PATH TARM_LAUNCHER_TO_DATA
  /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${TARM_INSTALL_DATAROOT})
file(RELATIVE_PATH TARM_LAUNCHER_TO_HASHES
  /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${TARM_INSTALL_HASHLIST})
configure_file(${tarm_source}/packaging/launcher.sh.in
  ${PROJECT_BINARY_DIR}/packaging/tarm @ONLY)
install(PROGRAMS ${PROJECT_BINARY_DIR}/packaging/tarm DESTINATION ${CMAKE_INSTALL_BINDIR})

# The desktop entry names the launcher by its full path, which is known only
# when installing (cmake --install --prefix may differ from the configured
# prefix), so it is written then.
install(CODE "
  set(TARM_DESKTOP_TEMPLATE \"${tarm_source}/packaging/tarm.desktop.in\")
  set(TARM_DESKTOP_WORKDIR \"${PROJECT_BINARY_DIR}/packaging/desktop\")
  set(TARM_INSTALL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(TARM_INSTALL_APPLICATIONSDIR \"${TARM_INSTALL_APPLICATIONSDIR}\")
  include(\"${tarm_source}/packaging/desktop-entry.cmake\")
")

# The icon in the hicolor theme: the drawing for any size, and renderings
# for the sizes menus and panels ask for.
install(FILES ${tarm_source}/ui/icons/tarm.svg
  DESTINATION ${TARM_INSTALL_ICONSDIR}/scalable/apps PERMISSIONS ${tarm_file_mode})
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${tarm_source}/ui/icons/hicolor/${size}x${size}/tarm.png
    DESTINATION ${TARM_INSTALL_ICONSDIR}/${size}x${size}/apps PERMISSIONS ${tarm_file_mode})
endforeach()

# The manual page, compressed as Debian wants it: best compression, no
# time stamp (so the same source gives the same package).
configure_file(${tarm_source}/packaging/tarm.1.in ${PROJECT_BINARY_DIR}/packaging/tarm.1 @ONLY)
find_program(TARM_GZIP gzip)
if(TARM_GZIP)
  execute_process(COMMAND ${TARM_GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/packaging/tarm.1
    OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/tarm.1.gz COMMAND_ERROR_IS_FATAL ANY)
  set(tarm_manpage ${PROJECT_BINARY_DIR}/packaging/tarm.1.gz)
else()
  set(tarm_manpage ${PROJECT_BINARY_DIR}/packaging/tarm.1)
endif()
install(FILES ${tarm_manpage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 PERMISSIONS ${tarm_file_mode})

# The licence in the form Debian reads (machine-readable copyright file), the
# full MIT text inside.
file(READ ${tarm_source}/LICENSE tarm_license)
string(REGEX REPLACE "^.*Copyright \\(c\\) ([^\n]*)\n\n" "" tarm_license_body "${tarm_license}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" tarm_copyright_line "${tarm_license}")
set(tarm_copyright_holder "${CMAKE_MATCH_1}")
string(STRIP "${tarm_license_body}" tarm_license_body)
# In a Debian control-style field every line is indented and an empty line
# is written " .".
string(REPLACE "\n\n" "\n.\n" tarm_license_body "${tarm_license_body}")
string(REPLACE "\n" "\n " tarm_license_body "${tarm_license_body}")
file(WRITE ${PROJECT_BINARY_DIR}/packaging/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: tarm

Files: *
Copyright: ${tarm_copyright_holder}
License: Expat
 ${tarm_license_body}
")
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright
  DESTINATION ${TARM_INSTALL_DOCDIR} PERMISSIONS ${tarm_file_mode})

# The .deb: cpack -G DEB in the build tree.
set(TARM_PACKAGE_CONTACT "The Тарм developers <maintainers@tarm.invalid>"
  CACHE STRING "Maintainer of the .deb package (name <address>)")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Тарм developers")
set(CPACK_PACKAGE_CONTACT "${TARM_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the HTML source of web pages, in Russian")
# Debian shows the description as lines of at most 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Тарм edits the HTML source of a web page as plain text and helps build it:"
  "ready-made snippets inserted at the caret, a page skeleton carrying the"
  "user's metadata, a small style sheet generated from a dialog and shown in"
  "the browser, and a catalogue of ready-made JavaScript actions. Pages are"
  "Windows-1251 text. The user interface is in Russian.")
set(CPACK_RESOURCE_FILE_LICENSE ${tarm_source}/LICENSE)
# The package installs with DESTDIR into /usr, so the install rules (the
# desktop entry's launcher path) see the prefix the package will have.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies come from the program itself (dpkg-shlibdeps); Qt's
# Russian texts are a separate Debian package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-liberation")
include(CPack)
