# What is installed besides the targets (each installed beside its
# definition): the CMake package, the pkg-config file, the documentation
# and the samples; Pelmorph::Host and Pelmorph::Module as the package gives
# them, for clients/ within this tree; and the Debian package (CPack).
#
# Install components: Runtime (the host and module libraries), Development
# (headers, the libraries' link names, the CMake package, pelmorph.pc), Tool
# (pelmorph and pelmorph-registry), Documentation (docs and samples).

# Within this tree, the two targets of the package as an installation
# gives them: imported libraries (the files just built) whose include path
# is the staged tree alone, nothing of the source folders, so that clients/
# builds here exactly as it builds against an installation.
file(MAKE_DIRECTORY ${PELMORPH_STAGED_INCLUDE_DIR})
add_library(Pelmorph::Host SHARED IMPORTED GLOBAL)
add_library(Pelmorph::Module SHARED IMPORTED GLOBAL)
set(_soname_prefix ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/${CMAKE_SHARED_LIBRARY_PREFIX})
set(_soname_suffix ${CMAKE_SHARED_LIBRARY_SUFFIX}.${PELMORPH_SOVERSION})
set_target_properties(Pelmorph::Host PROPERTIES
  IMPORTED_LOCATION ${_soname_prefix}VORHost${_soname_suffix}
  INTERFACE_INCLUDE_DIRECTORIES ${PELMORPH_STAGED_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES "Threads::Threads;${CMAKE_DL_LIBS}")
set_target_properties(Pelmorph::Module PROPERTIES
  IMPORTED_LOCATION ${_soname_prefix}VORPelmorph${_soname_suffix}
  INTERFACE_LINK_LIBRARIES Pelmorph::Host)
add_dependencies(Pelmorph::Host VORHost PelmorphPublicHeaders)
add_dependencies(Pelmorph::Module VORPelmorph)

include(CMakePackageConfigHelpers)
install(EXPORT PelmorphTargets
  NAMESPACE Pelmorph::
  DESTINATION ${PELMORPH_INSTALL_CMAKEDIR}
  COMPONENT Development)
configure_package_config_file(cmake/PelmorphConfig.cmake.in
  ${PROJECT_BINARY_DIR}/PelmorphConfig.cmake
  INSTALL_DESTINATION ${PELMORPH_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/PelmorphConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/PelmorphConfig.cmake
              ${PROJECT_BINARY_DIR}/PelmorphConfigVersion.cmake
  DESTINATION ${PELMORPH_INSTALL_CMAKEDIR}
  COMPONENT Development)

# pelmorph.pc names its prefix relative to its own folder, so that the
# installed tree may be moved.
set(PELMORPH_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH PELMORPH_PC_TO_PREFIX ${CMAKE_INSTALL_PREFIX}/${PELMORPH_INSTALL_PKGCONFIGDIR}
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" PELMORPH_PC_TO_PREFIX "${PELMORPH_PC_TO_PREFIX}")
configure_file(cmake/pelmorph.pc.in ${PROJECT_BINARY_DIR}/pelmorph.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pelmorph.pc
  DESTINATION ${PELMORPH_INSTALL_PKGCONFIGDIR}
  COMPONENT Development)

# The documents keep their places relative to each other, so that their
# links still lead somewhere.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Documentation)
install(FILES
    docs/ARCHITECTURE.md
    docs/DOCUMENT_FORMAT.md
    docs/PERFORMANCE.md
    docs/PERFORMANCE-HISTORY.md
    docs/editor.png
    docs/pelmorph-document.schema.json
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
  COMPONENT Documentation)
install(FILES
    samples/bulb-lit.txt
    samples/grouped-symbol.pelmorph.json
    samples/sample-symbol.pelmorph.json
    samples/valve-edits.txt
  DESTINATION ${PELMORPH_INSTALL_DATADIR}/samples
  COMPONENT Documentation)

# The Debian package: everything above in one package, "pelmorph", whose
# dependencies dpkg-shlibdeps reads from the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmorph)
set(CPACK_PACKAGE_VENDOR "The Pelmorph developers")
set(CPACK_PACKAGE_CONTACT "The Pelmorph developers <pelmorph@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "diagram symbol primitives: the VORPelmorph module, its host layer and the pelmorph tool")
set(CPACK_PACKAGE_DESCRIPTION
    "The VORPelmorph module gives the graphic primitives of diagram symbols (rectangles, \
polylines, lines, points, arcs of circles and ellipses) and the representations that group \
them their behaviour, in the host layer it runs in. The package holds both libraries, their \
headers with a CMake package and a pkg-config file, the pelmorph tool, which inspects, draws, \
checks and edits symbol documents, the registry lister, the Python module pelmorph, the \
documentation and the samples.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_STRIP_FILES ON)
# What the parts added later say of the package (the Python module: the
# Python it needs), read by cpack when it makes the package.
set(PELMORPH_PACKAGE_OPTIONS ${PROJECT_BINARY_DIR}/PelmorphPackageOptions.cmake)
file(WRITE ${PELMORPH_PACKAGE_OPTIONS} "# Written by CMake: what the parts say of the package.\n")
set(CPACK_PROJECT_CONFIG_FILE ${PELMORPH_PACKAGE_OPTIONS})
include(CPack)
