# Source lists and public headers.
#
# Every target lists its sources and public headers by name. So that a file
# added to a folder cannot be left out of the build unnoticed, a folder's
# listing is checked against what the folder holds when CMake configures.
#
# The public headers of the host's services and of the module's interfaces
# are also staged, at build time, into one include tree under the build
# directory, include/pelmorph/<part>/, with every #include of another
# public header written as <pelmorph/<part>/Header.h>. That tree is what is
# installed and what clients/ compiles against; the source tree itself
# keeps its plain includes.

# pelmorph_check_listed(<folder> <pattern> <listed files...>)
# Stops the configure, naming the file, when <folder> holds a file matching
# <pattern> (a glob, such as *.cpp) that is not among the listed ones (names
# relative to <folder>, or absolute).
function(pelmorph_check_listed folder pattern)
  file(GLOB present RELATIVE ${folder} ${folder}/${pattern})
  set(listed)
  foreach(file ${ARGN})
    get_filename_component(file ${file} ABSOLUTE BASE_DIR ${folder})
    file(RELATIVE_PATH file ${folder} ${file})
    list(APPEND listed ${file})
  endforeach()
  foreach(file ${present})
    if(NOT file IN_LIST listed)
      file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${folder}/${file})
      file(RELATIVE_PATH lists ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_FILE})
      message(FATAL_ERROR "${where} is in no source list: add it to ${lists}")
    endif()
  endforeach()
endfunction()

# pelmorph_public_headers(<part> <headers...>)
# Headers (relative to the current source folder) to install as
# include/pelmorph/<part>/<name>.
function(pelmorph_public_headers part)
  foreach(header ${ARGN})
    get_filename_component(header ${header} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY PELMORPH_PUBLIC_HEADERS "${part}=${header}")
  endforeach()
endfunction()

# pelmorph_stage_public_headers()
# Once every part has named its headers: the target PelmorphPublicHeaders,
# which writes the staged tree ${PELMORPH_STAGED_INCLUDE_DIR}/pelmorph/, and
# the rules that install it as include/pelmorph/.
function(pelmorph_stage_public_headers)
  get_property(entries GLOBAL PROPERTY PELMORPH_PUBLIC_HEADERS)
  set(sources)
  set(outputs)
  set(map "")
  foreach(entry ${entries})
    string(REGEX REPLACE "=.*" "" part "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" header "${entry}")
    get_filename_component(name ${header} NAME)
    list(APPEND sources ${header})
    list(APPEND outputs ${PELMORPH_STAGED_INCLUDE_DIR}/pelmorph/${part}/${name})
    string(APPEND map "${part} ${header}\n")
  endforeach()
  set(map_file ${PROJECT_BINARY_DIR}/PelmorphPublicHeaders.txt)
  file(CONFIGURE OUTPUT ${map_file} CONTENT "${map}")
  set(stamp ${PROJECT_BINARY_DIR}/PelmorphPublicHeaders.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    BYPRODUCTS ${outputs}
    COMMAND ${CMAKE_COMMAND} -DMAP=${map_file} -DOUTPUT=${PELMORPH_STAGED_INCLUDE_DIR}
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/StagePublicHeaders.cmake
    DEPENDS ${sources} ${map_file} ${PROJECT_SOURCE_DIR}/cmake/StagePublicHeaders.cmake
    COMMENT "Staging the public headers under include/pelmorph/")
  add_custom_target(PelmorphPublicHeaders ALL DEPENDS ${stamp})
  foreach(output ${outputs})
    get_filename_component(folder ${output} DIRECTORY)
    file(RELATIVE_PATH folder ${PELMORPH_STAGED_INCLUDE_DIR} ${folder})
    install(FILES ${output} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder} COMPONENT Development)
  endforeach()
endfunction()
