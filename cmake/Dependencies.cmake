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
