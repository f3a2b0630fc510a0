# Helpers that give every module, program and test of the suite the same shape
# in both builds: Windows file names, one output folder, our Win32 layer on Linux.

# What people run beside the tests; a build only for tests leaves them out.
option(SUITE_BENCHMARKS "Build the benchmark programs (Linux)" ON)
option(SUITE_DEMO "Build the demo's host of DisplayKit" ON)

option(SUITE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(SUITE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build (clang): every library carries libFuzzer's coverage and the
# sanitizers; only the fuzz targets link the fuzzer itself. The standard
# library checks its own bounds, so a bad index is a crash too.
option(SUITE_FUZZ "Instrument for libFuzzer and build the fuzz targets (clang 16 or later)" OFF)
if(SUITE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
    message(FATAL_ERROR "SUITE_FUZZ needs clang 16 or later, not ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=address,undefined)
endif()

# clang 16 to 18 have the conditionally trivial special members that
# libstdc++'s <expected> waits for, but announce an older concepts level.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 16
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-macro-redefined> $<$<COMPILE_LANGUAGE:CXX>:-D__cpp_concepts=202002L>)
endif()

if(WIN32)
  set(SUITE_TEST_TIMEOUT 120)
elseif(SUITE_SANITIZE)
  # The sanitizers slow the fault sweep's cases several times over.
  set(SUITE_TEST_TIMEOUT 180)
else()
  set(SUITE_TEST_TIMEOUT 60)
endif()

# 32-bit Windows GCC unwinds with tables that each copy of its runtime keeps
# for its own module, so an exception crosses from one module into another
# only where both use the runtime's DLL. The simulated PC throws to the tests
# that call it, so those two use the DLL, copied beside them; the shipped
# modules keep their runtime inside.
if(WIN32 AND SUITE_WINDOWS_BITS EQUAL 32)
  foreach(runtime libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${runtime_path}")
      find_file(runtime_path ${runtime} PATH_SUFFIXES lib bin NO_CACHE REQUIRED)
    endif()
    file(COPY ${runtime_path} DESTINATION ${SUITE_BIN_DIR})
  endforeach()
endif()
function(suite_shared_unwinder target)
  if(WIN32 AND SUITE_WINDOWS_BITS EQUAL 32)
    get_target_property(options ${target} LINK_OPTIONS)
    list(REMOVE_ITEM options -static-libgcc -static)
    set_target_properties(${target} PROPERTIES LINK_OPTIONS "${options};-shared-libgcc")
  endif()
endfunction()

# Links the pieces every Linux module and program needs to behave like a
# Windows one: the Win32 layer and the glue that runs DllMain / wmain.
# The glue is linked last, so DllMain runs after the module's own globals
# are constructed, as the Windows C runtime does it.
function(_suite_link_platform target glue)
  if(NOT WIN32)
    target_link_libraries(${target} PRIVATE winapi)
    if(glue)
      target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${glue}>")
    endif()
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
    # In the fuzz build clang links the sanitizers' runtime into the program,
    # so a module (the simulated drivers a fuzz target loads) finds it there.
    if(NOT SUITE_FUZZ)
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
  endif()
endfunction()

# A Windows module or program ships stripped; its debug information goes to
# <file>.debug beside it, named in the file by a debug link, so a crash can
# still be read.
function(_suite_split_debug target)
  if(WIN32 AND CMAKE_OBJCOPY)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_NAME:${target}>.debug
      COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
              $<TARGET_FILE_NAME:${target}>
      WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
      VERBATIM)
    set_target_properties(${target} PROPERTIES SUITE_DEBUG_FILE $<TARGET_FILE:${target}>.debug)
  endif()
endfunction()

# suite_install(<target> [WINDOWS_BITS 32|64] [HEADER_DIR <dir>])
# A shipping module or program: `cmake --install` of a Windows build puts it
# into <prefix>/bin, which then holds what ships and nothing else (the
# simulated libraries, the tests and the compiler's runtime stay in the build
# folder), its debug information into <prefix>/debug, and the C headers under
# HEADER_DIR into <prefix>/include. WINDOWS_BITS names the one Windows build
# it ships from, where both build it. The Linux build, for development and
# tests, installs nothing.
function(suite_install target)
  cmake_parse_arguments(I "" "WINDOWS_BITS;HEADER_DIR" "" ${ARGN})
  if(NOT WIN32 OR (I_WINDOWS_BITS AND NOT I_WINDOWS_BITS EQUAL SUITE_WINDOWS_BITS))
    return()
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION bin)
  get_target_property(debug_file ${target} SUITE_DEBUG_FILE)
  if(debug_file)
    install(FILES ${debug_file} DESTINATION debug)
  endif()
  if(I_HEADER_DIR)
    install(DIRECTORY ${I_HEADER_DIR}/ DESTINATION include)
  endif()
endfunction()

# suite_module(<target> FILE <Name.dll> SOURCES ...)
# A loadable module with exactly the Windows file name, also on Linux.
function(suite_module target)
  cmake_parse_arguments(M "" "FILE;SUBDIR" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${M_SOURCES})
  string(REGEX REPLACE "\\.[^.]*$" "" stem "${M_FILE}")
  string(REGEX MATCH "\\.[^.]*$" ext "${M_FILE}")
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME "${stem}" SUFFIX "${ext}")
  if(M_SUBDIR)
    set_target_properties(${target} PROPERTIES
      LIBRARY_OUTPUT_DIRECTORY ${SUITE_BIN_DIR}/${M_SUBDIR}
      RUNTIME_OUTPUT_DIRECTORY ${SUITE_BIN_DIR}/${M_SUBDIR})
    if(NOT WIN32)
      set_target_properties(${target} PROPERTIES BUILD_RPATH "\$ORIGIN;\$ORIGIN/..")
    endif()
  endif()
  if(WIN32)
    # 32-bit __stdcall exports keep their plain names.
    target_link_options(${target} PRIVATE -Wl,--kill-at)
  endif()
  _suite_link_platform(${target} winapi_dllmain)
  _suite_split_debug(${target})
endfunction()

# suite_module_objects(<target> SOURCES ...)
# Sources that several modules link, compiled once as a module's own are
# (with our layer's headers on Linux); a module takes $<TARGET_OBJECTS:target>.
function(suite_module_objects target)
  cmake_parse_arguments(O "" "" "SOURCES" ${ARGN})
  add_library(${target} OBJECT ${O_SOURCES})
  if(NOT WIN32)
    target_link_libraries(${target} PRIVATE winapi)
  endif()
endfunction()

# suite_program(<target> FILE <Name.exe> SOURCES ...)
# A console program whose entry is wmain in both builds.
function(suite_program target)
  cmake_parse_arguments(P "" "FILE" "SOURCES" ${ARGN})
  add_executable(${target} ${P_SOURCES})
  string(REGEX REPLACE "\\.[^.]*$" "" stem "${P_FILE}")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME "${stem}" SUFFIX ".exe")
  if(WIN32)
    target_link_options(${target} PRIVATE -municode)
  endif()
  _suite_link_platform(${target} winapi_wmain)
  _suite_split_debug(${target})
endfunction()

# Code that only tests run compiles its sources together (the batches of a
# unity build) and carries line tables only (-g1): enough for backtraces and
# the sanitizers' reports, at a fraction of the compile time of full debug
# information. The modules and programs under test keep theirs.
set(SUITE_TEST_DEBUG_INFO $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
function(suite_test_code target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
  target_compile_options(${target} PRIVATE ${SUITE_TEST_DEBUG_INFO})
endfunction()

# suite_test(<target> SOURCES ... [LIBS ...] [LINUX_ONLY] [RESOURCE_LOCK <name>])
# A GoogleTest program; each test case runs in a process of its own, because
# the modules keep their state in globals. Tests that share a file beside the
# modules (a settings or log file) take a RESOURCE_LOCK, so they never run at
# the same time.
function(suite_test target)
  cmake_parse_arguments(T "LINUX_ONLY" "RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
  if(T_LINUX_ONLY AND WIN32)
    return()
  endif()
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE GTest::gmock_main ${T_LIBS})
  suite_test_code(${target})
  # Over the test framework's precompiled header (cmake/Dependencies.cmake).
  target_precompile_headers(${target} REUSE_FROM suite_test_framework)
  suite_shared_unwinder(${target})
  if(WIN32)
    set_target_properties(${target} PROPERTIES SUFFIX ".exe")
  else()
    _suite_link_platform(${target} "")
  endif()
  set(lock)
  if(T_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${SUITE_BIN_DIR}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${SUITE_TEST_TIMEOUT} ${lock})
endfunction()

# suite_fuzz_target(<target> SOURCES ... [LIBS ...])
# A libFuzzer program (fuzz build only), linked with our layer as a test is.
# Its seed corpus is fuzz/corpus/<target>.
function(suite_fuzz_target target)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${F_SOURCES})
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  _suite_link_platform(${target} "")
  set_property(GLOBAL APPEND PROPERTY SUITE_FUZZ_TARGETS ${target})
endfunction()
