# Shared helpers for the tree's targets.

# orvik_add_gtest(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>] [SERIAL])
# A GoogleTest executable registered case by case with CTest. The label "threaded"
# marks tests that the ThreadSanitizer run repeats; SERIAL runs its cases alone (whole
# programs on a virtual display, which a loaded machine would slow past their patience).
# Every case carries the suite's mark in its environment, so that the suite's last test
# (tests/leftovers_check.sh) finds any process of theirs that outlived them.
function(orvik_add_gtest name)
  if(NOT ORVIK_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    ORVIK_TEST_LABELS "${T_LABELS}")
  target_link_libraries(${name} PRIVATE ${T_LIBS} orvik_test_scratch GTest::gtest
    GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    ORVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORVIK_PROGRAM_DIR="${ORVIK_PROGRAM_DIR}")
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  set(serial FALSE)
  if(T_SERIAL)
    set(serial TRUE)
  endif()
  # The test names as GoogleTest gives them: the pretty values would double the long names
  # of parametrised cases in every line of the run.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES LABELS "${T_LABELS}" RUN_SERIAL ${serial} FIXTURES_REQUIRED orvik_suite
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    ENVIRONMENT_MODIFICATION "ORVIK_TEST_TREE=set:${CMAKE_BINARY_DIR}")
endfunction()

# orvik_add_fuzzer(<name> SOURCES <files...> [LIBS <targets...>])
# Built only in the clang fuzz configuration; each target reads arbitrary bytes.
function(orvik_add_fuzzer name)
  if(NOT ORVIK_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_property(GLOBAL APPEND PROPERTY ORVIK_FUZZERS ${name})
endfunction()

# orvik_add_plugin(<name> SOURCES <files...> [LIBS <targets...>])
# One plug-in: the module <name>.so in the program directory, where the shell loads it from.
# Only what its export macro (KALMO_API) names is visible: generateComponent and
# deleteComponent. Every symbol resolves at link time.
function(orvik_add_plugin name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS} orvik_records kalmo)
  if(NOT ORVIK_FUZZ)
    # Under the fuzzers the sanitizer runtime comes with the executable only.
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${ORVIK_PROGRAM_DIR}
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# orvik_add_layer_library(<name> SOURCES <files...> [LIBS <targets...>] [PRIVATE_LIBS <targets...>])
# A plug-in's own code as a static library that its plug-in, its tests, fuzzers and benchmarks
# all link, so that each runs the very same code; its folder is where its headers are found.
function(orvik_add_layer_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LIBS} PRIVATE ${L_PRIVATE_LIBS})
endfunction()

# orvik_add_subdirectories(<dirs...>): adds those of the folders that exist yet. Folders
# named tests are left out when the suite is not built.
macro(orvik_add_subdirectories)
  foreach(dir ${ARGN})
    if(dir STREQUAL "tests" AND NOT ORVIK_TESTS)
      continue()
    endif()
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endmacro()

# kalmo_area(<name> SOURCES <files...> [LIBS <targets...>])
# One area of the framework as the object library kalmo_<name>; libkalmo.so is made of
# all of them.
function(kalmo_area name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(kalmo_${name} OBJECT ${A_SOURCES})
  target_link_libraries(kalmo_${name} PUBLIC kalmo_headers ${A_LIBS})
  target_include_directories(kalmo_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY KALMO_AREAS kalmo_${name})
endfunction()

# orvik_add_threaded_suite(<target>): what the ThreadSanitizer run needs and no more: every
# program, plug-in and shared library the tests may start or load, and of the test programs
# only those labelled "threaded". The other test programs are left unbuilt; their cases carry
# no label, so the filtered run does not miss them.
function(orvik_add_threaded_suite target)
  set(wanted)
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      if(NOT type MATCHES "^(EXECUTABLE|MODULE_LIBRARY|SHARED_LIBRARY)$")
        continue()
      endif()
      get_target_property(labels ${t} ORVIK_TEST_LABELS)
      if(labels AND NOT "threaded" IN_LIST labels)
        continue()
      endif()
      list(APPEND wanted ${t})
    endforeach()
  endwhile()
  add_custom_target(${target})
  add_dependencies(${target} ${wanted})
endfunction()
