# libFuzzer targets, built only with -DSITEHULL_FUZZ=ON and clang++:
#   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
#         -DSITEHULL_FUZZ=ON -DSITEHULL_BENCH=OFF
#   cmake --build build-fuzz --target sitefile_fuzz
# The core, text I/O and program sources (their entry points aside) are
# compiled once more, instrumented, for the fuzzers alone; the regular
# libraries and tests stay as they are.
if(SITEHULL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SITEHULL_FUZZ needs CMAKE_CXX_COMPILER=clang++")
  endif()
  set(FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
                 -fno-omit-frame-pointer)
  file(GLOB FUZZ_LIB_SOURCES CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/core/*.cpp ${PROJECT_SOURCE_DIR}/textio/*/*.cpp
       ${PROJECT_SOURCE_DIR}/patchsum/*.cpp ${PROJECT_SOURCE_DIR}/hulrep/*.cpp)
  list(FILTER FUZZ_LIB_SOURCES EXCLUDE REGEX "/main\\.cpp$")
  add_library(fuzz_runtime OBJECT ${FUZZ_LIB_SOURCES})
  target_include_directories(fuzz_runtime PUBLIC ${PROJECT_SOURCE_DIR})
  if(SITEHULL_SOFT_EXT)
    target_compile_definitions(fuzz_runtime PUBLIC TEXTIO_SOFT_EXT=1)
  endif()
  # The gcc build is the one that keeps the sources warning-free; a warning
  # that only clang sees must not stop the fuzzer.
  target_compile_options(fuzz_runtime PRIVATE -Wno-error
                         -fsanitize=fuzzer-no-link,address,undefined
                         -fno-sanitize-recover=all -fno-omit-frame-pointer)

  file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(src ${FUZZ_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src} $<TARGET_OBJECTS:fuzz_runtime>)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE
      $<TARGET_PROPERTY:fuzz_runtime,INTERFACE_COMPILE_DEFINITIONS>)
    target_compile_options(${name} PRIVATE ${FUZZ_FLAGS})
    target_link_options(${name} PRIVATE ${FUZZ_FLAGS})
  endforeach()
endif()
