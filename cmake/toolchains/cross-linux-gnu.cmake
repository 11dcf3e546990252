# Shared by the cross toolchain files: Debian's cross compiler for
# CROSS_TRIPLE, the target's libraries, programs
# linked statically so that qemu-user runs them without a target root, and
# the emulator through which CMake, ctest and the tests start them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CROSS_TRIPLE}-gcc-12)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLE}-g++-12)
# Libraries and their headers come from the target's roots only: the cross
# compiler's, and build-target-libs/TRIPLE, where .ci/setup-cross unpacks the
# target's GMP. A library the target lacks is not found rather than the
# host's taken; package files are looked for on the host too, for the
# header-only ones.
get_filename_component(SITEHULL_TARGET_LIBS
  ${CMAKE_CURRENT_LIST_DIR}/../../build-target-libs/${CROSS_TRIPLE} ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLE} ${SITEHULL_TARGET_LIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# pkg-config likewise reads only the target's library descriptions.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR})
