# Manual pages: every program folder may hold NAME.1.scd beside its sources.
# scdoc turns each into NAME.1 (the version filled in from the project), which
# is installed gzip-compressed into man1. Where groff is present a test
# renders each page and fails on any warning.
find_program(SCDOC scdoc)
find_program(GROFF groff)
file(GLOB MANPAGE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/*/*.1.scd)

if(NOT SCDOC)
  message(STATUS "scdoc not found: the manual pages are not built")
  set(MANPAGE_SOURCES "")
endif()

set(MANPAGE_DIR ${CMAKE_CURRENT_BINARY_DIR}/man)
foreach(source ${MANPAGE_SOURCES})
  get_filename_component(page ${source} NAME_WLE)  # patchsum.1
  set(filled ${MANPAGE_DIR}/${page}.scd)
  set(roff ${MANPAGE_DIR}/${page})
  configure_file(${source} ${filled} @ONLY)
  add_custom_command(OUTPUT ${roff}
    COMMAND sh -c "\"$1\" < \"$2\" > \"$3\"" sh ${SCDOC} ${filled} ${roff}
    DEPENDS ${filled} VERBATIM)
  sitehull_gzip(${roff} ${roff}.gz)
  list(APPEND MANPAGE_FILES ${roff}.gz)
  install(FILES ${roff}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  if(GROFF)
    # Any output at all (every warning enabled) fails the test.
    add_test(NAME manpage_${page} COMMAND ${GROFF} -man -ww -z ${roff})
    set_tests_properties(manpage_${page} PROPERTIES FAIL_REGULAR_EXPRESSION ".")
  endif()
endforeach()
add_custom_target(manpages ALL DEPENDS ${MANPAGE_FILES})
