# Read at the end of the top folder (see CMakeLists.txt here), when every
# program's target exists: installs the programs and sets up the package.
include(GNUInstallDirs)

# A stripped install (cpack, cmake --install --strip) also drops the
# sections that Debian strips: the compiler's notes say nothing at run time.
foreach(program hulrep patchsum sitehull)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    if(CMAKE_OBJCOPY)
      install(CODE "if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\" COMMAND_ERROR_IS_FATAL ANY)
      endif()")
    endif()
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/debian.cmake)
