# cmake -DOBJDUMP=<objdump> -P cmake/check_install.cmake
# Run from the source folder after both Windows builds. Installs build/win64
# and build/win32 into a scratch prefix, build/install-check, and fails unless
# it holds exactly the files that ship, and unless each module in its bin
# imports only modules beside it and Windows' own DLLs: any other would be
# missing where the suite is installed, or found on the search path, where a
# stranger's may lie.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED OBJDUMP)
  message(FATAL_ERROR "check_install.cmake needs -DOBJDUMP=<an objdump that reads 32- and 64-bit PE files>")
endif()
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
include(PeImports)

set(expected_files
  bin/DdcLink.dll bin/DisplayKit.dll bin/DpcdLink.dll bin/IspFront.dll bin/LumoBridge.exe bin/Writer.dll
  debug/DdcLink.dll.debug debug/DisplayKit.dll.debug debug/DpcdLink.dll.debug debug/IspFront.dll.debug
  debug/LumoBridge.exe.debug debug/Writer.dll.debug
  include/displaykit/qlm_monitor.h)
# The Windows DLLs the modules import; another is added only when Windows
# itself brings it.
set(system_dlls ADVAPI32.DLL DXVA2.DLL KERNEL32.DLL MSCMS.DLL MSVCRT.DLL OLE32.DLL OLEAUT32.DLL SETUPAPI.DLL
  SHELL32.DLL USER32.DLL)

set(prefix ${CMAKE_CURRENT_LIST_DIR}/../build/install-check)
file(REMOVE_RECURSE ${prefix})
foreach(build win64 win32)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${CMAKE_CURRENT_LIST_DIR}/../build/${build} --prefix ${prefix}
    OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install build/${build} failed (${status})")
  endif()
endforeach()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
set(extra ${files})
list(REMOVE_ITEM extra ${expected_files})
set(missing ${expected_files})
list(REMOVE_ITEM missing ${files})
if(extra OR missing)
  string(REPLACE ";" ", " extra "${extra}")
  string(REPLACE ";" ", " missing "${missing}")
  message(FATAL_ERROR "the install holds files that do not ship: [${extra}]; it lacks: [${missing}]")
endif()

file(GLOB modules LIST_DIRECTORIES false ${prefix}/bin/*)
set(beside)
foreach(module IN LISTS modules)
  get_filename_component(name ${module} NAME)
  string(TOUPPER "${name}" name)
  list(APPEND beside "${name}")
endforeach()
set(problems)
foreach(module IN LISTS modules)
  get_filename_component(name ${module} NAME)
  suite_pe_imports(${OBJDUMP} ${module} imports)
  foreach(dll IN LISTS imports)
    if(NOT dll IN_LIST beside AND NOT dll IN_LIST system_dlls)
      list(APPEND problems "${name} imports ${dll}")
    endif()
  endforeach()
endforeach()
if(problems)
  string(REPLACE ";" "; " problems "${problems}")
  message(FATAL_ERROR "imports of DLLs that are neither installed nor Windows' own: ${problems}")
endif()
list(LENGTH files count)
message(STATUS "the install holds the ${count} files that ship; each module imports only its neighbours and Windows' DLLs")
