# Test code carries line tables only (file, line and function of a failure or
# a sanitizer report), which compiles and links markedly faster than full
# debug information; the libraries keep theirs.
set(PAVRINO_TEST_DEBUG_FLAGS $<$<CONFIG:RelWithDebInfo>:-g1>)

# The tests' own code is compiled with light optimisation: it calls into the
# libraries (fully optimised) and spends its time there, while -O2 on the
# test sources, with their GoogleTest and Qt templates, costs a third more
# compile time for no gain in what the tests check. Under the sanitizers the
# test sources are not optimised at all (they compile three times faster so),
# and the code under test, in the sanitized pools, at -O1, the level the
# sanitizers are meant for.
set(PAVRINO_TEST_OPT_FLAGS $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
set(PAVRINO_SANITIZED_TEST_OPT_FLAGS $<$<CONFIG:RelWithDebInfo,Release>:-O0>)
set(PAVRINO_SANITIZED_POOL_OPT_FLAGS $<$<CONFIG:RelWithDebInfo,Release>:-O1>)

# Test programs are unity builds: each batch of test sources is compiled as
# one translation unit, so the GoogleTest, Qt and project headers they share
# are read once per batch instead of once per file. Configure with
# -DPAVRINO_TEST_UNITY=OFF to compile every test source alone (the way to
# check that each test file includes what it uses).
option(PAVRINO_TEST_UNITY "Compile the test programs in batches" ON)
set(PAVRINO_TEST_UNITY_BATCH 8 CACHE STRING "Test sources per unity batch")
# Programs compiled file by file all the same (none today): one whose test
# files define the same helper names at file scope (fixtures, builders,
# constants in anonymous namespaces) or leak a macro or a using-directive
# into the next file goes here until its helpers get names of their own.
# Each test file keeps its helpers in a namespace named after the file.
set(PAVRINO_TEST_UNITY_SKIP)

# pavrino_compile_alone(<sources...>)
# Sources of the current folder compiled each on its own in a unity build:
# they define file-local helpers under names another file of the batch uses.
function(pavrino_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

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
  target_compile_options(${name} PRIVATE -include "${PROJECT_SOURCE_DIR}/cmake/test_paths.h" ${PAVRINO_TEST_DEBUG_FLAGS})
  if(PAVRINO_TEST_UNITY AND NOT name IN_LIST PAVRINO_TEST_UNITY_SKIP)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PAVRINO_TEST_UNITY_BATCH})
    # A fixture of a file's own (anonymous namespace) under TEST_F is fine
    # in a batch too; GCC only exempts it in a file compiled alone.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  else()
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  endif()
  target_compile_definitions(${name} PRIVATE
    "PAVRINO_SOURCE_DIR=pavrino_test_source_dir()"
    "PAVRINO_TEST_DATA=pavrino_test_data_dir()"
    "PAVRINO_TEST_OUTPUT=pavrino_test_output_dir()")
  add_test(NAME ${name} COMMAND ${name})
  # Each test program keeps its settings, caches, the toolkit's own
  # settings (the file window's last folder) and its home folder (where a
  # drawing that has no file yet is exported and saved by default) in a
  # folder of its own: one program's last folder must not open another's
  # file windows there, nor a picture left by an earlier run be proposed
  # again.
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/test-output/${name}/home")
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PAVRINO_SOURCE_DIR=${PROJECT_SOURCE_DIR};PAVRINO_PROFILE_DIR=${CMAKE_BINARY_DIR}/test-output/${name}/profile;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-output/${name}/cache;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-output/${name}/config;HOME=${CMAKE_BINARY_DIR}/test-output/${name}/home;${env}"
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
  target_compile_options(${name} PRIVATE ${PAVRINO_TEST_OPT_FLAGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  _pavrino_register_test(${name} "")
endfunction()

# pavrino_add_sanitized_tests(<name> SOURCES <tests...> LIBSOURCES <code...> LIBS <libs...>)
# Tests and the code under test compiled together with AddressSanitizer and UBSan.
#
# The code under test is compiled once for every program that needs it: each
# library source named in LIBSOURCES is built, with the library's own compile
# settings and the sanitizer flags, in a shared object pool
# (<library>_asan_objects), and each program links the pool objects of
# exactly the sources it names. The pool <library>_asan_recover_objects
# compiles undefined-behaviour checks that report and go on (and checks
# float-to-integer overflow too); a program whose library sources all ask for
# strict checks takes its objects from there and runs with
# UBSAN_OPTIONS=halt_on_error=1, so that any report ends it. A program that
# mixes both (its own library strict, the ones below it recoverable: sources
# whose directory sets COMPILE_OPTIONS -fsanitize-recover=undefined) takes
# its strict sources from <library>_asan_objects. Checks a program adds with
# -fsanitize= name a pool of their own. Sources of no plain library, or of
# one that runs moc, are compiled in the program itself.
# -gno-split-dwarf: file and line of a report come from the program itself.
set(PAVRINO_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -gno-split-dwarf)
set(PAVRINO_SANITIZE_RECOVER_FLAGS -fsanitize-recover=undefined -fsanitize=float-cast-overflow)

function(pavrino_add_sanitized_tests name)
  if(NOT PAVRINO_BUILD_TESTS OR NOT PAVRINO_SANITIZE)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBSOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${PAVRINO_SANITIZE_FLAGS} ${PAVRINO_SANITIZED_TEST_OPT_FLAGS})
  target_link_options(${name} PRIVATE -fsanitize=address,undefined)
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  # The library sources are placed once every library is defined.
  set(_requests)
  set(_mixed OFF)
  foreach(_src IN LISTS T_LIBSOURCES)
    get_filename_component(_abs "${_src}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_source_file_property(_opts "${_abs}" COMPILE_OPTIONS)
    set(_variant strict)
    if(_opts AND "-fsanitize-recover=undefined" IN_LIST _opts)
      set(_variant recover)
      set(_mixed ON)
    endif()
    list(APPEND _requests "${_variant}|${_abs}")
  endforeach()
  if(_mixed)
    # Reports from the recoverable code are listed and the run goes on.
    _pavrino_register_test(${name} "ASAN_OPTIONS=detect_leaks=0")
  else()
    # Every report stops the run: the library code comes from the pool of
    # recoverable objects (one build of each source for every program), and
    # the first report there ends the program as a strict build would.
    list(TRANSFORM _requests REPLACE "^strict[|]" "recover|")
    _pavrino_register_test(${name} "ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
  endif()
  set_property(GLOBAL APPEND PROPERTY PAVRINO_SANITIZED_PROGRAMS ${name})
  set_property(GLOBAL PROPERTY PAVRINO_SANITIZED_REQUESTS_${name} "${_requests}")
  get_property(_deferred GLOBAL PROPERTY PAVRINO_SANITIZED_DEFERRED)
  if(NOT _deferred)
    set_property(GLOBAL PROPERTY PAVRINO_SANITIZED_DEFERRED ON)
    cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL _pavrino_place_sanitized_sources)
  endif()
endfunction()

# Every target defined under <dir>, depth first.
function(_pavrino_targets_under dir out)
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    _pavrino_targets_under("${_sub}" _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# Runs at the end of the top directory: builds the pools and gives each
# sanitized program its library objects.
function(_pavrino_place_sanitized_sources)
  # Which library compiles which source (the first one, in folder order).
  _pavrino_targets_under("${PROJECT_SOURCE_DIR}" _all)
  foreach(_lib IN LISTS _all)
    get_target_property(_type ${_lib} TYPE)
    if(NOT _type MATCHES "^(STATIC|SHARED|OBJECT)_LIBRARY$")
      continue()
    endif()
    get_target_property(_srcs ${_lib} SOURCES)
    get_target_property(_dir ${_lib} SOURCE_DIR)
    foreach(_src IN LISTS _srcs)
      if(_src MATCHES "\\$<")
        continue()
      endif()
      get_filename_component(_abs "${_src}" ABSOLUTE BASE_DIR "${_dir}")
      get_property(_owner GLOBAL PROPERTY "PAVRINO_OWNER_${_abs}")
      if(NOT _owner)
        set_property(GLOBAL PROPERTY "PAVRINO_OWNER_${_abs}" ${_lib})
      endif()
    endforeach()
  endforeach()

  get_property(_programs GLOBAL PROPERTY PAVRINO_SANITIZED_PROGRAMS)
  foreach(_program IN LISTS _programs)
    get_property(_requests GLOBAL PROPERTY PAVRINO_SANITIZED_REQUESTS_${_program})
    # Checks a program adds to the common ones apply to its library code too.
    get_target_property(_program_options ${_program} COMPILE_OPTIONS)
    get_target_property(_program_links ${_program} LINK_LIBRARIES)
    set(_extra)
    foreach(_option IN LISTS _program_options)
      if(_option MATCHES "^-fsanitize=" AND NOT _option IN_LIST PAVRINO_SANITIZE_FLAGS)
        list(APPEND _extra ${_option})
      endif()
    endforeach()
    foreach(_request IN LISTS _requests)
      string(REPLACE "|" ";" _request "${_request}")
      list(GET _request 0 _variant)
      list(GET _request 1 _abs)
      get_property(_owner GLOBAL PROPERTY "PAVRINO_OWNER_${_abs}")
      set(_automoc OFF)
      if(_owner)
        get_target_property(_automoc ${_owner} AUTOMOC)
      endif()
      if(NOT _owner OR _automoc)
        # Compiled in the program itself, with its settings.
        target_sources(${_program} PRIVATE "${_abs}")
        continue()
      endif()
      # A program that also links the library itself must not get the
      # source's code twice: in the library it keeps an object of its own,
      # which the linker then leaves out, instead of sharing a batch.
      if(_owner IN_LIST _program_links)
        get_target_property(_owner_dir ${_owner} SOURCE_DIR)
        set_source_files_properties("${_abs}" DIRECTORY "${_owner_dir}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
      set(_pool ${_owner}_asan_objects)
      set(_pool_options)
      if(_variant STREQUAL "recover")
        set(_pool ${_owner}_asan_recover_objects)
        set(_pool_options ${PAVRINO_SANITIZE_RECOVER_FLAGS})
      endif()
      foreach(_option IN LISTS _extra)
        if(NOT _option IN_LIST _pool_options)
          list(APPEND _pool_options ${_option})
          string(REGEX REPLACE "[^a-z]+" "_" _suffix "${_option}")
          string(APPEND _pool "${_suffix}")
        endif()
      endforeach()
      if(NOT TARGET ${_pool})
        _pavrino_add_sanitized_pool(${_pool} ${_owner} "${_pool_options}")
      endif()
      get_property(_pooled TARGET ${_pool} PROPERTY SOURCES)
      if(NOT _abs IN_LIST _pooled)
        target_sources(${_pool} PRIVATE "${_abs}")
        # The per-source settings of the library's own directory.
        get_target_property(_owner_dir ${_owner} SOURCE_DIR)
        foreach(_prop COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES)
          get_source_file_property(_value "${_abs}" DIRECTORY "${_owner_dir}" ${_prop})
          if(_value)
            set_source_files_properties("${_abs}" TARGET_DIRECTORY ${_pool} PROPERTIES ${_prop} "${_value}")
          endif()
        endforeach()
      endif()
      # The object of this one source, out of the pool.
      file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}" "${_abs}")
      string(REPLACE "../" "__/" _rel "${_rel}")
      string(REGEX REPLACE "([.+])" "[\\1]" _pattern "${_rel}")
      target_sources(${_program} PRIVATE
        "$<FILTER:$<TARGET_OBJECTS:${_pool}>,INCLUDE,[.]dir/([.]/)?${_pattern}[.]o>")
      add_dependencies(${_program} ${_pool})
    endforeach()
  endforeach()
endfunction()

# An object library compiling sources of <owner> as <owner> does, with the
# sanitizer flags and <options> after them.
function(_pavrino_add_sanitized_pool pool owner options)
  add_library(${pool} OBJECT)
  # Programs take single objects out of the pool: one object per source.
  set_target_properties(${pool} PROPERTIES UNITY_BUILD OFF)
  # The usage requirements of what the library links, transitively; those
  # of targets seen here come as the library sees them (system headers).
  get_target_property(_links ${owner} LINK_LIBRARIES)
  foreach(_link IN LISTS _links)
    if(TARGET ${_link})
      target_link_libraries(${pool} PRIVATE ${_link})
    endif()
  endforeach()
  target_compile_definitions(${pool} PRIVATE $<TARGET_PROPERTY:${owner},COMPILE_DEFINITIONS>)
  target_include_directories(${pool} PRIVATE $<TARGET_PROPERTY:${owner},INCLUDE_DIRECTORIES>)
  target_compile_options(${pool} PRIVATE $<TARGET_PROPERTY:${owner},COMPILE_OPTIONS> ${PAVRINO_SANITIZE_FLAGS} ${options} ${PAVRINO_TEST_DEBUG_FLAGS} ${PAVRINO_SANITIZED_POOL_OPT_FLAGS})
endfunction()
