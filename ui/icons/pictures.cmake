# The toolbar and menu pictures: drawn from their SVG sources (00.svg to
# 36.svg) at build time into two strips of bare pixels, pictures.rgba (16 px
# squares) and pictures@2x.rgba (32 px, for screens of twice the density),
# stored uncompressed so the program uses them in place, and compiled into
# the program with the About box's bitmaps as the resource "pictures" under
# :/icons. icons.qrc stays the list of the sources, for Qt Designer and the
# pictures' own test; app/pictures.cpp cuts the strips into icons.
add_executable(tarm_iconrender ${CMAKE_CURRENT_LIST_DIR}/iconrender.cpp)
target_link_libraries(tarm_iconrender PRIVATE Qt6::Gui Qt6::Svg tarm_options)

# On Windows the tool finds Qt's libraries only on the PATH.
set(tarm_iconrender_run $<TARGET_FILE:tarm_iconrender>)
if(WIN32)
  set(tarm_iconrender_run ${CMAKE_COMMAND} -E env "PATH=$<TARGET_FILE_DIR:Qt6::Core>;$ENV{PATH}"
      $<TARGET_FILE:tarm_iconrender>)
endif()

set(tarm_picture_sources "")
foreach(index RANGE 0 36)
  if(index LESS 10)
    list(APPEND tarm_picture_sources ${CMAKE_CURRENT_LIST_DIR}/0${index}.svg)
  else()
    list(APPEND tarm_picture_sources ${CMAKE_CURRENT_LIST_DIR}/${index}.svg)
  endif()
endforeach()

set(tarm_pictures_dir ${CMAKE_CURRENT_BINARY_DIR}/pictures)
file(MAKE_DIRECTORY ${tarm_pictures_dir})
set(single ${tarm_pictures_dir}/pictures.rgba)
set(double ${tarm_pictures_dir}/pictures@2x.rgba)
add_custom_command(OUTPUT ${single} ${double}
  COMMAND ${tarm_iconrender_run} ${single} ${double} ${tarm_picture_sources}
  DEPENDS tarm_iconrender ${tarm_picture_sources}
  COMMENT "Drawing the toolbar and menu pictures"
  VERBATIM)

# The program's own icon, for its windows, from the installed icon's source.
set(program_single ${tarm_pictures_dir}/program.rgba)
set(program_double ${tarm_pictures_dir}/program@2x.rgba)
add_custom_command(OUTPUT ${program_single} ${program_double}
  COMMAND ${tarm_iconrender_run} ${program_single} ${program_double} ${CMAKE_CURRENT_LIST_DIR}/tarm.svg
  DEPENDS tarm_iconrender ${CMAKE_CURRENT_LIST_DIR}/tarm.svg
  COMMENT "Drawing the program's icon"
  VERBATIM)

set(tarm_pictures_entries "")
foreach(strip ${single} ${double} ${program_single} ${program_double})
  get_filename_component(alias ${strip} NAME)
  string(APPEND tarm_pictures_entries "    <file alias=\"${alias}\" compression-algorithm=\"none\">${strip}</file>\n")
endforeach()
foreach(kept logo.png name.png tarm.svg)
  string(APPEND tarm_pictures_entries "    <file alias=\"${kept}\">${CMAKE_CURRENT_LIST_DIR}/${kept}</file>\n")
endforeach()
file(CONFIGURE OUTPUT ${tarm_pictures_dir}/pictures.qrc CONTENT
"<!DOCTYPE RCC>
<RCC version=\"1.0\">
  <qresource prefix=\"/icons\">
@tarm_pictures_entries@  </qresource>
</RCC>
")
# Compiled here, where the rules that make the strips live, and linked into
# the program's library.
qt_add_resources(tarm_pictures_sources ${tarm_pictures_dir}/pictures.qrc)
add_library(tarm_pictures OBJECT ${tarm_pictures_sources})
set_target_properties(tarm_pictures PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_link_libraries(tarm_pictures PRIVATE Qt6::Core)
target_sources(tarm_core PRIVATE $<TARGET_OBJECTS:tarm_pictures>)
