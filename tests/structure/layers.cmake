# Fails when a folder includes a folder above its own layer. Bottom to top:
# platform, ui (shared window helpers), editor (the pane and page file),
# the features, app. A feature includes no other feature; only app includes
# the features. Run with -DSOURCE_DIR=<the source tree>.
cmake_minimum_required(VERSION 3.25)
set(features snippets metadata stylesheet actions find colouring recovery livepreview tags pagecheck)
set(allowed_platform platform)
set(allowed_ui platform ui)
set(allowed_editor platform ui editor)
foreach(feature IN LISTS features)
  set(allowed_${feature} platform ui editor ${feature})
endforeach()

set(broken "")
foreach(folder platform ui editor ${features})
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([a-z]+)/.*$" "\\1" target "${line}")
      if(NOT target IN_LIST allowed_${folder})
        file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
        list(APPEND broken "${name} includes ${target}/")
      endif()
    endforeach()
  endforeach()
endforeach()

# The page text has one door, editor/pagetext/pagetext.h: the rest of that
# folder (the joins behind it) is for its own files and its own tests.
set(door editor/pagetext)
set(everywhere "")
foreach(folder platform ui editor ${features} app bench tests tools)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND everywhere ${sources})
endforeach()
foreach(source IN LISTS everywhere)
  file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
  if(name MATCHES "^(tests/)?${door}/")
    continue()
  endif()
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"${door}/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" target "${line}")
    if(NOT target STREQUAL "${door}/pagetext.h")
      list(APPEND broken "${name} includes ${target}, behind the page text's door")
    endif()
  endforeach()
endforeach()

# A library tied to one place: only the users named may include what the
# pattern matches.
function(confine users pattern what)
  foreach(source IN LISTS everywhere)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    if(name IN_LIST users)
      continue()
    endif()
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]${pattern}")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^<\"]*[<\"]([^>\"]*)[>\"].*$" "\\1" target "${line}")
      list(APPEND broken "${name} includes ${target}, ${what}")
    endforeach()
  endforeach()
  set(broken "${broken}" PARENT_SCOPE)
endfunction()

# Qt's private interface, tied to the Qt version built against, is reached
# from two files only: the document's buffer, and the rest of the toolkit.
confine("editor/pagetext/textbuffer.cpp;ui/toolkitprivate.cpp"
        "((private|qpa)/|[^>\"]*_p\\.h)" "Qt's private interface")

# GLib and GIO, the desktop's own library, are reached from one file of the
# platform layer: the choice of the desktop's browser.
confine(platform/desktopapps.cpp "(gio|glib|gobject)[-/.]" "GLib's interface")

if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "Includes against the layers:\n  ${text}")
endif()
message(STATUS "every include keeps to its layer")
