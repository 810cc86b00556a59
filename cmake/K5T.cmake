# Build helpers shared by every folder of the project.

# Adds a folder's CMakeLists.txt when the folder has one.
function(k5t_subdirectory dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# A static library, by default of every .cpp file in the current folder.
#   k5t_library(name [ONLY file...] [EXCEPT file...] [ALSO file...] [DEPS lib...])
# ONLY takes just these files of the folder, EXCEPT leaves these out, ALSO adds files from
# elsewhere; names are relative to the current folder. A library without sources is an
# interface library carrying its dependencies.
function(k5t_library name)
  cmake_parse_arguments(ARG "" "" "ONLY;EXCEPT;ALSO;DEPS" ${ARGN})
  if(ARG_ONLY)
    set(sources ${ARG_ONLY})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
  set(except ${ARG_EXCEPT})
  list(TRANSFORM except PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
  if(except)
    list(REMOVE_ITEM sources ${except})
  endif()
  list(APPEND sources ${ARG_ALSO})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Data files a program or test reads, copied into DESTINATION at every build unless a file of
# that name is there already (a user's edited file is never replaced); the folder is made even
# without FILES. UPDATE is for files that belong to the program and that no user edits (the
# emulator's tables): they follow their sources. The target `target` (built by default)
# collects every call naming it.
#   k5t_data_files(target DESTINATION folder [FILES file...] [UPDATE])
function(k5t_data_files target)
  cmake_parse_arguments(ARG "UPDATE" "DESTINATION" "FILES" ${ARGN})
  if(NOT TARGET ${target})
    add_custom_target(${target} ALL)
  endif()
  get_property(part TARGET ${target} PROPERTY K5T_DATA_PARTS)
  math(EXPR part "${part} + 1")
  set_property(TARGET ${target} PROPERTY K5T_DATA_PARTS ${part})
  set(files ${ARG_FILES})
  list(TRANSFORM files PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
  string(REPLACE ";" "$<SEMICOLON>" files "${files}")
  add_custom_target(${target}_${part}
    COMMAND ${CMAKE_COMMAND} -DDESTINATION=${ARG_DESTINATION} -DFILES=${files} -DUPDATE=${ARG_UPDATE}
      -P ${PROJECT_SOURCE_DIR}/cmake/CopyIfMissing.cmake
    COMMENT "Data files in ${ARG_DESTINATION}" VERBATIM)
  add_dependencies(${target} ${target}_${part})
endfunction()

# One GoogleTest program of every .cpp file in the current folder, with the tests' own main
# (tests/support/TestMain.cpp).
#   k5t_test_dir(name [DEPS lib...] [PROPERTIES prop value...])
function(k5t_test_dir name)
  cmake_parse_arguments(ARG "" "" "DEPS;PROPERTIES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources OR K5T_LIBFUZZER)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} k5t_test_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    K5T_SOURCE_DIR="${PROJECT_SOURCE_DIR}" K5T_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if("thread" IN_LIST ARG_PROPERTIES)
    set_property(GLOBAL APPEND PROPERTY K5T_THREAD_TESTS ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${ARG_PROPERTIES})
endfunction()

# Gives named tests of this folder (gtest names, found when ctest runs) the resource locks
# `locks` (a list, in place of any the folder's tests have), so that they never run beside another
# test that holds one of them.
#   k5t_test_locks("lock;..." Suite.Test ...)
function(k5t_test_locks locks)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/k5t_test_locks.cmake)
  set(text "")
  foreach(test ${ARGN})
    string(APPEND text "set_tests_properties(\"${test}\" PROPERTIES RESOURCE_LOCK \"${locks}\")\n")
  endforeach()
  file(WRITE ${file} "${text}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# A fuzz entry point (a source defining LLVMFuzzerTestOneInput) and the test that runs
# its saved corpus tests/fuzz/corpus/<name>/ through it.
#   k5t_fuzzer(name source DEPS lib...)
function(k5t_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(exe fuzz_${name})
  if(K5T_LIBFUZZER)
    add_executable(${exe} ${source})
    target_compile_options(${exe} PRIVATE -fsanitize=fuzzer)
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  else()
    add_executable(${exe} ${source} ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus_main.cpp)
    add_test(NAME fuzz_corpus.${name}
      COMMAND ${exe} ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  endif()
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS})
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# A Google Benchmark program.
#   k5t_bench(name source DEPS lib...)
function(k5t_bench name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(bench_${name} ${source})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
