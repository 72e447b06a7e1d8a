# Shared build rules: warnings, and small helpers so each folder's CMakeLists stays short.

function(velmor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)
  if(VELMOR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# velmor_library(<name> SOURCES <files...> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# A static library whose headers are included from the repository root ("core/input.h").
function(velmor_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  velmor_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY VELMOR_LIBRARIES ${name})
endfunction()

# CMake accepts static libraries that depend on each other in a circle; we do not. Fails the
# configuration, naming the circle, when the libraries made by velmor_library have one.
function(velmor_check_link_cycles)
  get_property(libraries GLOBAL PROPERTY VELMOR_LIBRARIES)
  foreach(library ${libraries})
    _velmor_visit_links(${library} "")
  endforeach()
endfunction()

function(_velmor_visit_links target path)
  if(target IN_LIST path)
    list(APPEND path ${target})
    list(JOIN path " -> " circle)
    message(FATAL_ERROR "Libraries depend on each other in a circle: ${circle}")
  endif()
  get_property(done GLOBAL PROPERTY _VELMOR_LINKS_CHECKED)
  if(target IN_LIST done)
    return()
  endif()
  get_property(libraries GLOBAL PROPERTY VELMOR_LIBRARIES)
  get_target_property(deps ${target} LINK_LIBRARIES)
  list(APPEND path ${target})
  foreach(dep ${deps})
    if(dep IN_LIST libraries)
      _velmor_visit_links(${dep} "${path}")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY _VELMOR_LINKS_CHECKED ${target})
endfunction()

# velmor_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [TIMEOUT <s>]
#             [SERIAL])
# One GoogleTest executable registered with CTest case by case. SERIAL: its cases never run
# beside other tests (real windows that share the display's pointer and focus).
function(velmor_test name)
  cmake_parse_arguments(ARG "SERIAL" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  velmor_warnings(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # Instrumented code runs several times slower.
  if(VELMOR_SANITIZE)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
  endif()
  if(VELMOR_SANITIZE MATCHES "address|leak")
    # Exported, so that it stands in for the C library's for every library loaded later.
    target_link_libraries(${name} PRIVATE test_keep_libraries_loaded)
    target_link_options(${name} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
  endif()
  # An empty value would be dropped from the list and shift the pairs, so add only what is set.
  # No test reads or writes the settings of whoever runs the tests.
  set(props TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/tests/config-home)
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES ${props}
    DISCOVERY_TIMEOUT 60)
endfunction()
