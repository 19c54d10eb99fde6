# Run at build time (cmake -P): writes the list of the shipped data files
# with their SHA-256 sums, in the form sha256sum prints and reads
# ("HASH  relative/path", one file a line, sorted by path). The launcher
# compares the user's copies with it to tell the files the user never changed
# from the user's own.
#
# Set on the command line: TARM_DATA_DIR (the data/ folder), TARM_HASH_LIST
# (the file to write).

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${TARM_DATA_DIR}" "${TARM_DATA_DIR}/*")
list(SORT files)
set(lines "")
foreach(rel IN LISTS files)
  # sha256sum escapes a name holding a backslash or a line break, and the
  # launcher reads names as they are: such a name cannot ship.
  if(rel MATCHES "\\\\" OR rel MATCHES "\n" OR rel MATCHES "\r")
    message(FATAL_ERROR "A shipped file's name holds a backslash or a line break: ${rel}")
  endif()
  file(SHA256 "${TARM_DATA_DIR}/${rel}" hash)
  string(APPEND lines "${hash}  ${rel}\n")
endforeach()

file(WRITE "${TARM_HASH_LIST}" "${lines}")
