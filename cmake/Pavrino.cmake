# pavrino_add_tests(<name> SOURCES <files...> LIBS <libs...> [GUI])
# One GoogleTest executable per folder, registered with CTest as one test.
function(pavrino_add_tests name)
  if(NOT PAVRINO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    PAVRINO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PAVRINO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    PAVRINO_TEST_OUTPUT="${CMAKE_BINARY_DIR}/test-output")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PAVRINO_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
endfunction()

# pavrino_sanitized_copy(<name>): the same test executable built with ASan and UBSan.
function(pavrino_add_sanitized_tests name)
  if(NOT PAVRINO_BUILD_TESTS OR NOT PAVRINO_SANITIZE)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBSOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_LIBSOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(${name} PRIVATE -fsanitize=address,undefined)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    PAVRINO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PAVRINO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    PAVRINO_TEST_OUTPUT="${CMAKE_BINARY_DIR}/test-output")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0"
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
endfunction()
