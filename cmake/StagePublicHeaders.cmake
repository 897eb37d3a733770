# cmake -DMAP=<file> -DOUTPUT=<folder> -DSTAMP=<file> -P StagePublicHeaders.cmake
#
# Copies each public header named in MAP (lines "<part> <absolute path>")
# to OUTPUT/pelmorph/<part>/<name>, writing every #include "<Header>.h" of
# another public header as #include <pelmorph/<its part>/<Header>.h>. A
# quoted include of a header that is no public header stops the staging,
# naming both: an installed header could not be compiled. A header whose
# staged text is unchanged is not written again (so that nothing that
# includes it is rebuilt); STAMP is touched.
file(STRINGS ${MAP} entries)
foreach(entry ${entries})
  string(REGEX MATCH "^[^ ]+" part "${entry}")
  string(REGEX REPLACE "^[^ ]+ " "" header "${entry}")
  get_filename_component(name ${header} NAME)
  if(DEFINED part_of_${name})
    message(FATAL_ERROR "${header}: a public header of that name is already ${part_of_${name}}'s")
  endif()
  set(part_of_${name} ${part})
endforeach()

foreach(entry ${entries})
  string(REGEX MATCH "^[^ ]+" part "${entry}")
  string(REGEX REPLACE "^[^ ]+ " "" header "${entry}")
  get_filename_component(name ${header} NAME)
  file(READ ${header} text)
  string(REGEX MATCHALL "#[ \t]*include[ \t]*\"[^\"\n]+\"" directives "${text}")
  if(directives)
    list(REMOVE_DUPLICATES directives)
  endif()
  foreach(directive ${directives})
    string(REGEX REPLACE ".*\"([^\"]+)\"" "\\1" included "${directive}")
    if(NOT DEFINED part_of_${included})
      message(FATAL_ERROR "${header} includes \"${included}\", which is no public header: "
                          "an installed header can include only public ones")
    endif()
    string(REPLACE "${directive}" "#include <pelmorph/${part_of_${included}}/${included}>"
           text "${text}")
  endforeach()
  set(target ${OUTPUT}/pelmorph/${part}/${name})
  set(old "")
  if(EXISTS ${target})
    file(READ ${target} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${target} "${text}")
  endif()
endforeach()
file(TOUCH ${STAMP})
