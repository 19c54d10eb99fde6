# Fails when a folder includes a folder above its own layer. Bottom to top:
# platform, ui (shared window helpers), editor (the pane and page file),
# the features, app. A feature includes no other feature; only app includes
# the features. Run with -DSOURCE_DIR=<the source tree>.
cmake_minimum_required(VERSION 3.25)
set(features snippets metadata stylesheet actions find colouring recovery livepreview)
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

if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "Includes against the layers:\n  ${text}")
endif()
message(STATUS "every include keeps to its layer")
