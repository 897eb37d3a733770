# Writes the Tabler icons of ICONS whose names start with "a" into OUTPUT
# with a first byte of options (0: none), as the SVG fuzzer reads its
# inputs; without icons, one small drawing.
file(MAKE_DIRECTORY ${OUTPUT})
file(GLOB files ${ICONS}/a*.svg)
if(NOT files)
  file(WRITE ${OUTPUT}/seed.svg
       "0<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path d=\"M3 12a9 9 0 1 0 18 0c0 4 -2 6 -4 6\" stroke=\"black\"/></svg>")
endif()
foreach(file ${files})
  get_filename_component(name ${file} NAME)
  file(READ ${file} text)
  file(WRITE ${OUTPUT}/${name} "0${text}")
endforeach()
