# AddressSanitizer and UndefinedBehaviorSanitizer for our own targets (wexly_sanitize, called by
# wexly_warnings). Libraries also carry the fuzzer's coverage, so one compile of each serves the
# tests and the fuzz targets; executables link the sanitizers' runtimes and the options below.
# Vendored sources (wexly_third_party_library) stay uninstrumented.
if(WEXLY_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "WEXLY_SANITIZE needs clang (CC=clang CXX=clang++): the fuzz targets are libFuzzer's")
  endif()
  # Named relative to the build folder, where every compile runs, so that clones elsewhere hit
  # the same cache entries.
  file(RELATIVE_PATH ignorelist ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_LIST_DIR}/SanitizerIgnorelist.txt)
  set(WEXLY_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fsanitize-ignorelist=${ignorelist})
  set(WEXLY_SANITIZE_EXECUTABLE_OPT "-O0" CACHE STRING
      "Optimisation of instrumented executables' own files (empty: the tree's level)")
  # The views, the services and the application are wiring over Qt and the lower libraries: the
  # tests spend little of their time in them, and the optimiser took half their compile under
  # the sanitizers, so they build without it. The domain and the models keep the tree's level.
  set(WEXLY_SANITIZE_WIRING_LIBRARIES wexly_ui wexly_services wexly_app wexly_slide_web wexly_slide_editor
      CACHE STRING "Instrumented libraries compiled at WEXLY_SANITIZE_WIRING_OPT")
  set(WEXLY_SANITIZE_WIRING_OPT "-O0" CACHE STRING
      "Optimisation of the wiring libraries under the sanitizers (empty: the tree's level)")
  # The few files of those libraries and of the test bodies where the tests spend most of their
  # time unoptimised (perf over the suite): the edge routes and the edges' pictures, which every
  # large board's zoom draws, and the shadows, which every start of the application paints. They
  # keep the tree's level, each at the cost of its own compile outside its unity batch: a few
  # seconds each, against minutes of the tests. Named as target:file, the file from the top.
  set(WEXLY_SANITIZE_HOT_SOURCES
      wexly_ui:src/ui/canvas/EdgeRoutePath.cpp
      wexly_ui:src/ui/canvas/EdgeRouteCache.cpp
      wexly_ui:src/ui/canvas/EdgesLayer.cpp
      wexly_ui:src/ui/design/Shadow.cpp
      wexly_ui:src/ui/canvas/TilePicture.cpp
      ui_tests:tests/ui/design/ShadowTests.cpp
      CACHE STRING "Instrumented files compiled at the tree's level, as target:file")
endif()

# The options every instrumented program starts with (tests, the application, helpers, fuzz
# targets), and the leaks of the libraries below us that are not ours to mend: one file, compiled
# into each executable, so ctest, scripts and a person running a binary by hand all get them.
# ASAN_OPTIONS and friends in the environment still override them.
set(WEXLY_SANITIZER_DEFAULTS ${CMAKE_CURRENT_LIST_DIR}/SanitizerDefaults.cpp)

function(wexly_sanitize target)
  if(NOT WEXLY_SANITIZE)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
    target_compile_options(${target} PRIVATE ${WEXLY_SANITIZE_FLAGS} -fsanitize=fuzzer-no-link)
    if(target IN_LIST WEXLY_SANITIZE_WIRING_LIBRARIES)
      target_compile_options(${target} PRIVATE ${WEXLY_SANITIZE_WIRING_OPT})
    endif()
    if(type STREQUAL "STATIC_LIBRARY")
      set_property(GLOBAL APPEND PROPERTY WEXLY_INSTRUMENTED_LIBRARIES ${target})
    endif()
  elseif(type STREQUAL "EXECUTABLE")
    # An executable's own files (test bodies, benchmarks, fuzz harnesses) are compiled once and
    # run briefly: the optimiser took two thirds of their compile under the sanitizers, for
    # test time spent mostly in the libraries, which keep the tree's level.
    target_compile_options(${target} PRIVATE ${WEXLY_SANITIZE_FLAGS} ${WEXLY_SANITIZE_EXECUTABLE_OPT})
    # Not position-independent: an instrumented test binary carries millions of relocations
    # (the coverage tables' addresses among them), which every start would apply, and CTest
    # starts one for each test suite.
    target_link_options(${target} PRIVATE -fsanitize=address,undefined -no-pie)
    target_sources(${target} PRIVATE ${WEXLY_SANITIZER_DEFAULTS})
    # The application the end-to-end rows end with SIGTERM, and the runner that drives it
    # (its loopback servers live on threads it leaves at exit), are not leak-checked.
    if(target STREQUAL "wexly" OR target STREQUAL "e2e_runner")
      target_compile_definitions(${target} PRIVATE WEXLY_SANITIZE_APPLICATION)
    endif()
    if(target STREQUAL "wexly" OR target STREQUAL "slide_web_tests")
      target_compile_definitions(${target} PRIVATE WEXLY_SANITIZE_WEB_ENGINE)
    endif()
    set_source_files_properties(${WEXLY_SANITIZER_DEFAULTS} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    # Once every target exists (the fuzz targets keep the usual order: they link a few objects
    # of many libraries, which whole libraries would make far larger).
    get_target_property(directory ${target} SOURCE_DIR)
    if(WEXLY_SANITIZE_EXECUTABLE_OPT AND NOT directory MATCHES "/fuzz$")
      # A deferred call's arguments are read when it runs: the name goes in as text.
      cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL wexly_link_libraries_first [[${target}]])")
    endif()
  endif()
endfunction()

# The hot files at the tree's level: the option follows the target's -O0, so it wins. Once every
# target exists, since a file's options belong to the folder that made its target.
function(wexly_optimise_hot_sources)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  string(REGEX MATCHALL "-O[0-9sgz]?" levels "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  list(POP_BACK levels level)
  if(NOT level OR level STREQUAL "-O0")
    return()
  endif()
  foreach(entry IN LISTS WEXLY_SANITIZE_HOT_SOURCES)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 target)
    list(GET entry 1 file)
    if(NOT TARGET ${target})
      continue()
    endif()
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS ${level})
  endforeach()
endfunction()
if(WEXLY_SANITIZE)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL wexly_optimise_hot_sources)
endif()

# Our libraries' objects ahead of the executable's own. An inline function or template both
# compile is kept once, from the first object that has it: the executable's, compiled without
# optimisation, would otherwise serve the libraries' calls too (the libraries' JSON values,
# strings and lists then ran at -O0, and the heaviest tests took twice as long).
function(wexly_link_libraries_first target)
  get_property(ours GLOBAL PROPERTY WEXLY_INSTRUMENTED_LIBRARIES)
  set(pending "")
  get_target_property(direct ${target} LINK_LIBRARIES)
  if(direct)
    list(APPEND pending ${direct})
  endif()
  set(seen "")
  set(first "")
  set(wiring "")
  while(pending)
    list(POP_FRONT pending item)
    if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
      set(item "${CMAKE_MATCH_1}")
    endif()
    if(NOT TARGET "${item}" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${item}")
    get_target_property(aliased "${item}" ALIASED_TARGET)
    if(aliased)
      list(APPEND pending "${aliased}")
      continue()
    endif()
    get_target_property(kind "${item}" TYPE)
    if(kind STREQUAL "STATIC_LIBRARY" AND item IN_LIST ours)
      if(item IN_LIST WEXLY_SANITIZE_WIRING_LIBRARIES)
        list(APPEND wiring "$<TARGET_FILE:${item}>")
      else()
        list(APPEND first "$<TARGET_FILE:${item}>")
      endif()
    endif()
    get_target_property(interface "${item}" INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND pending ${interface})
    endif()
    if(NOT kind STREQUAL "INTERFACE_LIBRARY")
      get_target_property(linked "${item}" LINK_LIBRARIES)
      if(linked)
        list(APPEND pending ${linked})
      endif()
    endif()
  endwhile()
  # The optimised libraries go first, so that an inline function they share with the wiring
  # libraries keeps its optimised copy.
  list(APPEND first ${wiring})
  if(first)
    list(JOIN first "," archives)
    target_link_options(${target} PRIVATE "LINKER:--whole-archive,${archives},--no-whole-archive")
  endif()
endfunction()
