# The Debian package, through CPack: `cpack -G DEB` in the build tree.
# Build it from a Release (or RelWithDebInfo) build: the binaries are
# stripped when they are packed.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Site hull maintainers <maintainers@sitehull.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "yearly burned areas of mapped fire sites")
# The long description, in lines that fit a terminal as Debian wants them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Console programs for fire ecologists. They read a site file, a list of"
  "mapped fire locations followed by one record per year that flags the sites"
  "that burned, build the convex hull of every year's sites and report each"
  "year's area and its share of the area of all sites."
  ""
  "patchsum reports in acres, hulrep in hectares with a running display."
  "Their reports are the same, byte for byte, as those of the programs'"
  "earlier versions.")
if(TARGET sitehull)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "\n\n"
    "sitehull gives the same numbers as CSV or JSON tables, GeoJSON layers for\n"
    "GIS and SVG pictures of every year's hull.")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The package's directories get the usual mode whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The first packaging of an upstream version is its Debian revision 1.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library dependencies are read off the binaries (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Checked when cpack runs: the changelog must speak of the version packed.
set(SITEHULL_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/changelog)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/packaging/package_checks.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package_checks.cmake.in ${CPACK_PROJECT_CONFIG_FILE} @ONLY)

include(CPack)
