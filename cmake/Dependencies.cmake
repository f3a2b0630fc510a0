# Header-only libraries come from the Debian headers in both builds. They are
# staged into a folder of their own, so the Windows build sees them without
# seeing the host's C library headers beside them in /usr/include.
set(SUITE_STAGED_INCLUDE ${CMAKE_BINARY_DIR}/staged-include)
file(MAKE_DIRECTORY ${SUITE_STAGED_INCLUDE})
foreach(entry nlohmann spdlog fmt easylogging++.h easylogging++.cc)
  if(NOT EXISTS /usr/include/${entry})
    message(FATAL_ERROR "/usr/include/${entry} is missing: run scripts/setup.sh")
  endif()
  file(CREATE_LINK /usr/include/${entry} ${SUITE_STAGED_INCLUDE}/${entry} SYMBOLIC)
endforeach()

add_library(dep_json INTERFACE)
target_include_directories(dep_json SYSTEM INTERFACE ${SUITE_STAGED_INCLUDE})

add_library(dep_spdlog INTERFACE)
target_include_directories(dep_spdlog SYSTEM INTERFACE ${SUITE_STAGED_INCLUDE})
target_compile_definitions(dep_spdlog INTERFACE SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)

# easylogging++ is one header and one source file; a module that logs with it
# compiles ${SUITE_EASYLOGGING_SOURCE} itself.
add_library(dep_easylogging INTERFACE)
target_include_directories(dep_easylogging SYSTEM INTERFACE ${SUITE_STAGED_INCLUDE})
set(SUITE_EASYLOGGING_SOURCE ${SUITE_STAGED_INCLUDE}/easylogging++.cc)

if(WIN32)
  # GoogleTest is built from Debian's sources with the cross compiler.
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
  find_package(Threads REQUIRED)
endif()

# The test framework and the standard headers most tests use, compiled once
# into a header that every test program reuses (suite_test). Its host is a
# program, so the header is made with the programs' code model (-fPIE on
# Linux), which a reusing compile must match.
set(_suite_framework_host ${CMAKE_BINARY_DIR}/test-framework/precompiled_header_host.cpp)
file(CONFIGURE OUTPUT ${_suite_framework_host} CONTENT "// Compiles the tests' precompiled header; no test of its own.\n")
add_executable(suite_test_framework ${_suite_framework_host})
target_link_libraries(suite_test_framework PRIVATE GTest::gmock_main)
target_compile_options(suite_test_framework PRIVATE ${SUITE_TEST_DEBUG_INFO})
target_precompile_headers(suite_test_framework PRIVATE
  <gmock/gmock.h> <gtest/gtest.h>
  <chrono> <filesystem> <fstream> <functional> <sstream> <string> <thread> <vector>)
