# Small helpers shared by the CMakeLists files of the source and test folders.

# Adds every immediate sub-folder that holds a CMakeLists.txt, in name order.
# A folder's sources are listed in its own CMakeLists.txt; this only saves the
# parent from naming each child.
function(vardolin_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Environment of every test process (kept in step with
# tests/support/test_env.cpp and tests/support/sanitizer_env.hpp): Open MPI
# may run as root (CI does) and in a container, and binds no process to a
# core: a bound mpirun places its processes on cores of the whole machine,
# outside the CPU set the test run was started in (taskset), which other
# jobs of a shared machine use. Every test's processes run on one machine,
# so MPI takes its shared-memory transport at once (the point-to-point layer
# and transports it would choose after trying the network ones): the tries
# cost about 0.2 s of every process start. The model programs started without
# mpirun do not start MPI at all; a test program that starts MPI without
# mpirun is an MPI job of its own, without the runtime daemon Open MPI would
# otherwise fork for it and wait for (about a quarter of a second of every
# such start; the programs never spawn or connect to other jobs). Every test process keeps
# leak detection on. The MPI library and its support libraries keep some
# start-up memory until exit; tests/lsan.supp names those libraries. The
# allocation stacks come from the fast frame-pointer unwinder: the first
# frame above the allocator is always exact, and with the plug-ins kept
# loaded (vardolin_sanitizer_support_all) it names the library to suppress.
set(VARDOLIN_LSAN_SUPP ${PROJECT_SOURCE_DIR}/tests/lsan.supp)
set(VARDOLIN_TEST_ENV
    "OMPI_ALLOW_RUN_AS_ROOT=1"
    "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1"
    "OMPI_MCA_btl_vader_single_copy_mechanism=none"
    "OMPI_MCA_rmaps_base_oversubscribe=1"
    "OMPI_MCA_hwloc_base_binding_policy=none"
    "OMPI_MCA_ess_singleton_isolated=1"
    "OMPI_MCA_pml=ob1"
    "OMPI_MCA_btl=self,vader"
    "UBSAN_OPTIONS=print_stacktrace=1"
    "ASAN_OPTIONS=detect_leaks=1"
    "LSAN_OPTIONS=suppressions=${VARDOLIN_LSAN_SUPP}")
set(VARDOLIN_MPI_TEST_ENV ${VARDOLIN_TEST_ENV})

# Compile options of every test program. The test sources themselves are
# compiled without optimisation (-O0): they are almost all GoogleTest macros,
# which build about twice as fast that way, while the libraries they test
# keep the build type's optimisation. With VARDOLIN_TEST_LINE_TABLES they get
# line tables only (the later -g1 overrides the build type's -g). In a
# sanitizer build they keep AddressSanitizer but leave out the
# UndefinedBehaviorSanitizer checks, which the libraries keep: instrumenting
# GoogleTest's macro expansions costs about a quarter of a test source's
# compile time and checks test scaffolding, not the model. The programs still
# link the UB runtime for the libraries' checks. The test sources also leave
# out the address checks' use-after-scope instrumentation: every GoogleTest
# assertion makes temporaries in scopes of their own, whose poisoning and
# unpoisoning cost about a seventh of a test source's compile time; the
# libraries keep it.
function(vardolin_test_flags target)
  target_compile_options(${target} PRIVATE -O0)
  if(VARDOLIN_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined -fno-sanitize-address-use-after-scope)
  endif()
  if(VARDOLIN_TEST_LINE_TABLES)
    target_compile_options(${target} PRIVATE -g1)
  endif()
endfunction()

# Every test source starts by parsing the GoogleTest header, which costs
# more than most test code itself; the header is precompiled once (with the
# test programs' own flags) and every test program reuses it.
function(vardolin_test_compile_options target)
  vardolin_test_flags(${target})
  if(VARDOLIN_TEST_PCH)
    if(NOT TARGET vardolin_test_pch)
      add_library(vardolin_test_pch OBJECT ${PROJECT_SOURCE_DIR}/tests/support/pch_anchor.cpp)
      target_link_libraries(vardolin_test_pch PRIVATE GTest::gtest)
      vardolin_test_flags(vardolin_test_pch)
      target_precompile_headers(vardolin_test_pch PRIVATE <gtest/gtest.h>)
    endif()
    target_precompile_headers(${target} REUSE_FROM vardolin_test_pch)
  endif()
endfunction()

# With VARDOLIN_TEST_UNITY a test program's sources are compiled together,
# up to VARDOLIN_TEST_UNITY_BATCH files in one translation unit: each test
# source pays a fixed price (loading the precompiled GoogleTest header,
# parsing the project headers, emitting the same inline code again), which
# a batch pays once. The files of one batch share their anonymous
# namespaces, so two test files of one program must not define helpers of
# the same name. The programs named in VARDOLIN_TEST_NO_UNITY
# (tests/CMakeLists.txt) still compile file by file, and so does a program of
# one source.
# vardolin_test_unity(<target> <list variable of sources>): replaces the
# sources in the list by the batch files that include them.
function(vardolin_test_unity target sources_var)
  if(NOT VARDOLIN_TEST_UNITY OR target IN_LIST VARDOLIN_TEST_NO_UNITY)
    return()
  endif()
  set(sources ${${sources_var}})
  vardolin_unity_batches(${target} ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}
                         ${VARDOLIN_TEST_UNITY_BATCH} sources)
  set(${sources_var} ${sources} PARENT_SCOPE)
endfunction()

# vardolin_unity_batches(<target> <source dir> <binary dir> <batch size>
#                        <list variable of sources> [BY_FOLDER])
# Replaces the C++ sources in the list by batch files in
# <binary dir>/<target>_unity that include up to <batch size> of them each;
# other entries (headers, objects of other targets, generator expressions),
# the files named in VARDOLIN_NO_UNITY (paths below the source folder) and
# files with compile definitions or options of their own stay as they are. A list of fewer than two C++ sources is left alone.
# The batch files name their sources by their path relative to the batch
# file, not by absolute path: a batch file then reads the same in every
# checkout that keeps its build folder at the same place below the sources
# (build/debug), and the compiler cache reuses a batch that a build in
# another folder compiled (a clean CI clone with a warm cache).
function(vardolin_unity_batches target source_dir binary_dir batch_size sources_var)
  set(sources ${${sources_var}})
  set(batch_dir ${binary_dir}/${target}_unity)
  set(cpp)
  set(out)
  foreach(src IN LISTS sources)
    if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.cpp$")
      list(APPEND out ${src})
      continue()
    endif()
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${source_dir})
    file(RELATIVE_PATH from_top ${PROJECT_SOURCE_DIR} ${path})
    get_property(defs SOURCE ${path} DIRECTORY ${source_dir} PROPERTY COMPILE_DEFINITIONS)
    get_property(opts SOURCE ${path} DIRECTORY ${source_dir} PROPERTY COMPILE_OPTIONS)
    if(from_top IN_LIST VARDOLIN_NO_UNITY OR defs OR opts)
      list(APPEND out ${src})
    else()
      list(APPEND cpp ${path})
    endif()
  endforeach()
  list(LENGTH cpp count)
  if(count LESS 2)
    return()
  endif()
  # With BY_FOLDER a batch holds files of one folder only: the folders of a
  # library are its units (a program that links the library for one folder
  # pulls in only the batches of that folder, not those of another folder
  # whose symbols come from a library it does not link).
  set(folder_key "")
  if(ARGN STREQUAL "BY_FOLDER")
    set(folder_key "BY_FOLDER")
    set(ordered)
    set(folders)
    foreach(path IN LISTS cpp)
      get_filename_component(folder ${path} DIRECTORY)
      if(NOT folder IN_LIST folders)
        list(APPEND folders ${folder})
      endif()
    endforeach()
    foreach(folder IN LISTS folders)
      foreach(path IN LISTS cpp)
        get_filename_component(f ${path} DIRECTORY)
        if(f STREQUAL folder)
          list(APPEND ordered ${path})
        endif()
      endforeach()
    endforeach()
    set(cpp ${ordered})
  endif()
  set(batch "")
  set(in_batch 0)
  set(index 0)
  set(last_folder "")
  foreach(path IN LISTS cpp)
    get_filename_component(folder ${path} DIRECTORY)
    if(folder_key AND in_batch GREATER 0 AND NOT folder STREQUAL last_folder)
      vardolin_write_unity_batch(${batch_dir} ${index} "${batch}" file)
      list(APPEND out ${file})
      math(EXPR index "${index} + 1")
      set(batch "")
      set(in_batch 0)
    endif()
    set(last_folder ${folder})
    file(RELATIVE_PATH rel ${batch_dir} ${path})
    string(APPEND batch "#include \"${rel}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL batch_size)
      vardolin_write_unity_batch(${batch_dir} ${index} "${batch}" file)
      list(APPEND out ${file})
      math(EXPR index "${index} + 1")
      set(batch "")
      set(in_batch 0)
    endif()
  endforeach()
  if(in_batch GREATER 0)
    vardolin_write_unity_batch(${batch_dir} ${index} "${batch}" file)
    list(APPEND out ${file})
  endif()
  set(${sources_var} ${out} PARENT_SCOPE)
endfunction()

# Writes one batch file of vardolin_unity_batches, only when its text changed
# (an unchanged batch keeps its time stamp and is not compiled again).
function(vardolin_write_unity_batch batch_dir index text file_var)
  set(file ${batch_dir}/batch_${index}.cpp)
  file(CONFIGURE OUTPUT ${file} CONTENT "// Generated by vardolin_unity_batches.\n${text}" @ONLY)
  set(${file_var} ${file} PARENT_SCOPE)
endfunction()

# With VARDOLIN_UNITY the libraries and programs of the model (the targets
# of src/ and tools/) compile their sources in batches of VARDOLIN_UNITY_BATCH
# files, as the test programs do: most of a source's compile time goes to
# parsing the standard and project headers, which a batch parses once. The
# files of one batch share their anonymous namespaces and file-level static
# names; a file whose names clash with another file of its library is named
# in VARDOLIN_NO_UNITY and compiles on its own. A batch takes files of any
# folder of its library (most folders hold one to three files, and a batch
# of one folder's files parsed the same headers again for each folder), but
# of one folder only for the libraries named in VARDOLIN_UNITY_BY_FOLDER
# (cmake/VardolinNoUnity.cmake). Called once at the end of the top-level
# CMakeLists.txt, after every target has its sources.
function(vardolin_unity_all)
  if(NOT VARDOLIN_UNITY)
    return()
  endif()
  set(dirs ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tools)
  while(dirs)
    list(POP_FRONT dirs dir)
    if(NOT EXISTS ${dir}/CMakeLists.txt)
      continue()
    endif()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      get_target_property(source_dir ${target} SOURCE_DIR)
      get_target_property(binary_dir ${target} BINARY_DIR)
      set(before "${sources}")
      if(target IN_LIST VARDOLIN_UNITY_BY_FOLDER)
        vardolin_unity_batches(${target} ${source_dir} ${binary_dir} ${VARDOLIN_UNITY_BATCH} sources BY_FOLDER)
      else()
        vardolin_unity_batches(${target} ${source_dir} ${binary_dir} ${VARDOLIN_UNITY_BATCH} sources)
      endif()
      if(NOT "${sources}" STREQUAL "${before}")
        set_property(TARGET ${target} PROPERTY SOURCES ${sources})
      endif()
    endforeach()
  endwhile()
endfunction()

# vardolin_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [COST <n>])
# One GoogleTest program; each test suite becomes its own CTest case (each
# TEST with VARDOLIN_TEST_PER_CASE, and in the programs named in
# VARDOLIN_TEST_CASE_PROGRAMS, tests/CMakeLists.txt) so that ctest runs them
# in parallel; the TIMEOUT holds for each TEST. Tests that write files use a fresh temporary folder
# (tests/support/temp_dir.hpp), so parallel cases never share a file.
# COST (programs of one case per TEST only) marks cases that run whole
# programs for a minute or more, so that a first test run, which has no
# measured times, starts them early instead of ending with one alone.
function(vardolin_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;COST" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # test_env.cpp sets the variables of VARDOLIN_TEST_ENV in the process
  # itself: a list given to gtest_discover_tests as ENVIRONMENT arrives with
  # only its first entry. It is compiled once and its object linked into
  # every test program (an object, not a library member, so the linker keeps
  # its static initialiser).
  if(NOT TARGET vardolin_test_env)
    add_library(vardolin_test_env OBJECT ${PROJECT_SOURCE_DIR}/tests/support/test_env.cpp)
    target_compile_definitions(vardolin_test_env PRIVATE "VARDOLIN_TEST_LSAN_SUPP=\"${VARDOLIN_LSAN_SUPP}\"")
  endif()
  set(sources ${T_SOURCES})
  vardolin_test_unity(${T_NAME} sources)
  add_executable(${T_NAME} ${sources} $<TARGET_OBJECTS:vardolin_test_env>)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} vardolin_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  vardolin_test_compile_options(${T_NAME})
  if(VARDOLIN_TEST_PER_CASE OR T_NAME IN_LIST VARDOLIN_TEST_CASE_PROGRAMS)
    set(properties TIMEOUT ${T_TIMEOUT})
    if(T_COST)
      list(APPEND properties COST ${T_COST})
    endif()
    gtest_discover_tests(${T_NAME}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${properties})
  else()
    vardolin_discover_suites(${T_NAME} ${T_TIMEOUT})
  endif()
endfunction()

# vardolin_discover_suites(<target> <timeout of one TEST>)
# Makes each test suite of a GoogleTest program one CTest case (see
# cmake/VardolinTestSuites.cmake), found when CTest starts, like
# gtest_discover_tests in its PRE_TEST mode: the list is made again whenever
# the program is newer than it.
function(vardolin_discover_suites target timeout)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  set(tests_file "${base}_tests.cmake")
  set(exe "$<TARGET_FILE:${target}>")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT
"if(EXISTS \"${exe}\")
  if(NOT EXISTS \"${tests_file}\" OR
     NOT \"${tests_file}\" IS_NEWER_THAN \"${exe}\" OR
     NOT \"${tests_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR
     NOT \"${tests_file}\" IS_NEWER_THAN [==[${PROJECT_SOURCE_DIR}/cmake/VardolinTestSuites.cmake]==])
    set(TEST_EXECUTABLE [==[${exe}]==])
    set(TEST_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    set(CTEST_FILE [==[${tests_file}]==])
    set(CASE_TIMEOUT ${timeout})
    set(DISCOVERY_TIMEOUT 60)
    include([==[${PROJECT_SOURCE_DIR}/cmake/VardolinTestSuites.cmake]==])
  endif()
  include(\"${tests_file}\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# In a sanitizer build every program of the build gets the objects of
# cmake/sanitizer: with keep_libraries_loaded.c the libraries it loads at run
# time (Open MPI's plug-ins) stay mapped until exit, so that the leak check at
# exit can name them and the suppressions of tests/lsan.supp match their
# start-up memory with the fast frame-pointer unwinder (full unwinding at
# every allocation would double the run time of every sanitized program);
# default_options.c holds the sanitizer settings of the program itself (the
# leak check at exit of a process with Open MPI's plug-ins loaded ends
# cleanly); with mpi_start_memory.c the leak check leaves out what MPI's start
# and end allocate (no exit spends time naming the library's blocks). Called once at the end of the top-level CMakeLists.txt; it walks
# every folder of the build, so programs added later are covered too.
function(vardolin_sanitizer_support_all)
  if(NOT VARDOLIN_SANITIZE)
    return()
  endif()
  add_library(vardolin_sanitizer_support OBJECT ${PROJECT_SOURCE_DIR}/cmake/sanitizer/keep_libraries_loaded.c
    ${PROJECT_SOURCE_DIR}/cmake/sanitizer/default_options.c ${PROJECT_SOURCE_DIR}/cmake/sanitizer/mpi_start_memory.c)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE")
        target_sources(${target} PRIVATE $<TARGET_OBJECTS:vardolin_sanitizer_support>)
      endif()
    endforeach()
  endwhile()
endfunction()

# vardolin_add_mpi_test(NAME <name> NP <count> SOURCES <files...> LIBS <targets...>)
# A GoogleTest program run under mpirun with NP processes, bound to no core
# (the test run's CPU set holds). The program brings
# its own main (it must start and end MPI); the whole run is one CTest case
# with a timeout, so a hang fails instead of waiting.
function(vardolin_add_mpi_test)
  cmake_parse_arguments(T "" "NAME;NP;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(sources ${T_SOURCES})
  vardolin_test_unity(${T_NAME} sources)
  add_executable(${T_NAME} ${sources})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} vardolin_test_support GTest::gtest GTest::gmock MPI::MPI_CXX)
  vardolin_test_compile_options(${T_NAME})
  add_test(NAME ${T_NAME}
    COMMAND ${VARDOLIN_MPIEXEC} -np ${T_NP} --bind-to none --oversubscribe $<TARGET_FILE:${T_NAME}>)
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "${VARDOLIN_MPI_TEST_ENV}" TIMEOUT ${T_TIMEOUT} PROCESSORS ${T_NP})
endfunction()

# vardolin_library(<name> [DEPS <targets...>])
# The static library of one top-level source folder. Its files are listed by
# the sub-folders (target_sources), so the library is made only once some
# sub-folder exists; until then the folder adds nothing.
function(vardolin_library name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  if(NOT lists)
    return()
  endif()
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(L_DEPS)
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  endif()
  vardolin_add_subdirs()
endfunction()

# The user's programs of a build (the model programs, the price-series tool
# and the data-set generator) are all written to <build folder>/bin, so that
# a preset's programs lie in one place (build/release/bin, build/debug/bin).
function(vardolin_user_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()
