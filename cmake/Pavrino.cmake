# Registers a test executable with CTest, with the paths its tests look up.
# Each executable writes into its own output folder, so that a test and its
# sanitized twin, run at the same time, never share a scratch file. The
# settings they write land in that folder too, never in the user's own.
function(_pavrino_register_test name env)
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/test-output/${name}")
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main)
  # The folders live in one generated file; the sources see them through
  # functions, so their compile lines name no checkout path.
  set(paths_source "${CMAKE_CURRENT_BINARY_DIR}/${name}_paths.cpp")
  file(GENERATE OUTPUT "${paths_source}" CONTENT
"extern \"C\" const char* pavrino_test_source_dir() { return \"${PROJECT_SOURCE_DIR}\"; }
extern \"C\" const char* pavrino_test_data_dir() { return \"${CMAKE_CURRENT_SOURCE_DIR}/tests/data\"; }
extern \"C\" const char* pavrino_test_output_dir() { return \"${CMAKE_BINARY_DIR}/test-output/${name}\"; }
")
  target_sources(${name} PRIVATE "${paths_source}")
  target_compile_options(${name} PRIVATE -include "${PROJECT_SOURCE_DIR}/cmake/test_paths.h")
  target_compile_definitions(${name} PRIVATE
    "PAVRINO_SOURCE_DIR=pavrino_test_source_dir()"
    "PAVRINO_TEST_DATA=pavrino_test_data_dir()"
    "PAVRINO_TEST_OUTPUT=pavrino_test_output_dir()")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PAVRINO_SOURCE_DIR=${PROJECT_SOURCE_DIR};PAVRINO_PROFILE_DIR=${CMAKE_BINARY_DIR}/test-output/${name}/profile;${env}"
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    TIMEOUT 900)  # a test left waiting on a window fails instead of stalling the run
endfunction()

# pavrino_add_tests(<name> SOURCES <files...> LIBS <libs...>)
# One GoogleTest executable per folder, registered with CTest as one test.
function(pavrino_add_tests name)
  if(NOT PAVRINO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  _pavrino_register_test(${name} "")
endfunction()

# pavrino_add_sanitized_tests(<name> SOURCES <tests...> LIBSOURCES <code...> LIBS <libs...>)
# Tests and the code under test compiled together with AddressSanitizer and UBSan.
function(pavrino_add_sanitized_tests name)
  if(NOT PAVRINO_BUILD_TESTS OR NOT PAVRINO_SANITIZE)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBSOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_LIBSOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(${name} PRIVATE -fsanitize=address,undefined)
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  _pavrino_register_test(${name} "ASAN_OPTIONS=detect_leaks=0")
endfunction()
