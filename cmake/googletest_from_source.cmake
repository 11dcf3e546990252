# Debian's GoogleTest libraries are built for the host; a cross build
# compiles GoogleTest for the target from Debian's sources (package
# googletest), whose build names its libraries GTest::gtest and so on as
# find_package(GTest) does.
set(SITEHULL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for a cross build")
if(NOT EXISTS ${SITEHULL_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "no GoogleTest sources in ${SITEHULL_GOOGLETEST_SOURCE} (Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${SITEHULL_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL SYSTEM)
