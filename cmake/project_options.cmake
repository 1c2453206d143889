# Warnings, standard and sanitizers for every target of the project.
function(cwsuite_set_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(CWSUITE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 at -O2 and above warns inside libstdc++'s own std::string code:
    # impossible overlaps in concatenation ("x" + text, GCC bug 105329) and
    # an uninitialised string inside an engaged std::optional (bug 105562).
    # Plain -Wuninitialized stays on.
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-maybe-uninitialized)
  endif()
endfunction()

if(CWSUITE_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Under the sanitizers GCC 12 reports false maybe-uninitialized warnings
    # inside libstdc++'s own headers (std::regex, std::function).
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(-fsanitize=address,undefined)
endif()
if(CWSUITE_FUZZ)
  # Every library carries libFuzzer's coverage instrumentation; the fuzz
  # targets link the fuzzer itself (tests/fuzz).
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(CWSUITE_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# A target's own include folder in the build tree: a link to each of its
# headers, at the header's path from the repository root. A target includes
# only its own headers and those of what it links, so a layer cannot reach a
# header whose code it does not link. Made afresh at every configure, so a
# header taken off a list is gone from the folder too.
function(cwsuite_stage_headers target scope)
  set(folder ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  foreach(source IN LISTS ARGN)
    if(NOT source MATCHES "\\.h$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
               NORMALIZE OUTPUT_VARIABLE absolute)
    if(NOT EXISTS ${absolute})
      message(FATAL_ERROR "${target}: no such header ${absolute}")
    endif()
    cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${PROJECT_SOURCE_DIR}
               OUTPUT_VARIABLE relative)
    cmake_path(GET relative PARENT_PATH parent)
    file(MAKE_DIRECTORY ${folder}/${parent})
    file(CREATE_LINK ${absolute} ${folder}/${relative} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${folder})
endfunction()

# A static library of the listed sources (.cc and .h; tests of a folder live
# in tests/). Its headers are public to what links it.
function(cwsuite_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  cwsuite_set_options(${name})
  cwsuite_stage_headers(${name} PUBLIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# A library of headers only (interfaces): nothing to compile.
function(cwsuite_interface_library name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LINKS" ${ARGN})
  add_library(${name} INTERFACE ${ARG_HEADERS})
  cwsuite_stage_headers(${name} INTERFACE ${ARG_HEADERS})
  target_link_libraries(${name} INTERFACE ${ARG_LINKS})
endfunction()

# A program of the listed sources.
function(cwsuite_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  cwsuite_set_options(${name})
  cwsuite_stage_headers(${name} PRIVATE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
endfunction()

# One test executable of the listed sources, its cases discovered by ctest.
function(cwsuite_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LINKS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL ${name})
  endif()
  cwsuite_program(${name} SOURCES ${ARG_SOURCES}
                  LINKS ${ARG_LINKS} GTest::gtest GTest::gtest_main)
  foreach(source IN LISTS ARG_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
               NORMALIZE OUTPUT_VARIABLE absolute)
    set_property(GLOBAL APPEND PROPERTY cwsuite_test_sources ${absolute})
  endforeach()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${ARG_LABEL})
endfunction()
