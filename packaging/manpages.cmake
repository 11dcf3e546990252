# Manual pages: every program folder may hold NAME.1.scd beside its sources.
# scdoc turns each into NAME.1, which is installed gzip-compressed into man1.
# Before that the page is filled in: @PROJECT_VERSION@, @PROGRAM@ (the page's
# name) and @MANUAL_X@ for each section text that the programs share,
# packaging/manual/x.scd (itself filled in the same way; a dash in x is an
# underscore in the variable). Where groff is present a test renders each page
# and fails on any warning.
find_program(SCDOC scdoc)
find_program(GROFF groff)
file(GLOB MANPAGE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/*/*.1.scd)

if(NOT SCDOC)
  message(STATUS "scdoc not found: the manual pages are not built")
  set(MANPAGE_SOURCES "")
endif()

file(GLOB MANUAL_PARTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/manual/*.scd)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MANUAL_PARTS})

set(MANPAGE_DIR ${CMAKE_CURRENT_BINARY_DIR}/man)
foreach(source ${MANPAGE_SOURCES})
  get_filename_component(page ${source} NAME_WLE)  # patchsum.1
  get_filename_component(PROGRAM ${page} NAME_WLE)  # patchsum
  # Only the pages of the programs this build makes (the folders of the
  # programs are read before this one).
  if(NOT TARGET ${PROGRAM})
    continue()
  endif()
  foreach(part ${MANUAL_PARTS})
    get_filename_component(name ${part} NAME_WE)
    string(TOUPPER "MANUAL_${name}" variable)
    string(REPLACE "-" "_" variable ${variable})
    file(READ ${part} text)
    string(CONFIGURE "${text}" ${variable} @ONLY)
  endforeach()
  set(filled ${MANPAGE_DIR}/${page}.scd)
  set(roff ${MANPAGE_DIR}/${page})
  configure_file(${source} ${filled} @ONLY)
  add_custom_command(OUTPUT ${roff}
    COMMAND sh -c "\"$1\" < \"$2\" > \"$3\"" sh ${SCDOC} ${filled} ${roff}
    DEPENDS ${filled} VERBATIM)
  sitehull_gzip(${roff} ${roff}.gz)
  list(APPEND MANPAGE_FILES ${roff}.gz)
  install(FILES ${roff}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  if(BUILD_TESTING AND GROFF)
    # Any output at all (every warning enabled) fails the test.
    add_test(NAME manpage_${page} COMMAND ${GROFF} -man -ww -z ${roff})
    set_tests_properties(manpage_${page} PROPERTIES FAIL_REGULAR_EXPRESSION ".")
  endif()
endforeach()
add_custom_target(manpages ALL DEPENDS ${MANPAGE_FILES})
