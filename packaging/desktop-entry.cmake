# Run at install time: writes the desktop entry with the launcher's full path
# under the prefix being installed to (cmake --install --prefix, or the
# package's prefix), so the menu starts this copy and not whatever "tarm"
# comes first on PATH.
#
# Set before this script runs: TARM_DESKTOP_TEMPLATE, TARM_DESKTOP_WORKDIR,
# TARM_INSTALL_BINDIR, TARM_INSTALL_APPLICATIONSDIR (the last two relative to
# the prefix).

set(launcher "${CMAKE_INSTALL_PREFIX}/${TARM_INSTALL_BINDIR}/tarm")
if(launcher MATCHES "[\n\r\t]")
  message(FATAL_ERROR "The install prefix holds a line break or tab, which a desktop entry cannot name: ${CMAKE_INSTALL_PREFIX}")
endif()

# TryExec is a plain string value: only the backslash needs escaping.
string(REPLACE "\\" "\\\\" TARM_DESKTOP_TRYEXEC "${launcher}")

# Exec is a command line: the path goes in double quotes, with ", `, $ and \
# escaped by a backslash; then the string rule doubles every backslash again,
# and a literal % is written %%.
string(REPLACE "\\" "\\\\" quoted "${launcher}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(TARM_DESKTOP_EXEC "\"${quoted}\"")

# Each destination gets its own work file, so installs to several prefixes
# from one build tree can run at once.
string(MD5 key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(entry "${TARM_DESKTOP_WORKDIR}/${key}/tarm.desktop")
configure_file("${TARM_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${TARM_INSTALL_APPLICATIONSDIR}"
  TYPE FILE
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  FILES "${entry}")
