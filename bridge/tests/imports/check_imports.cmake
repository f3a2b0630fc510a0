# cmake -DOBJDUMP=<objdump> -DMODULE=<file> -DIMPORTS=<dll;...> -P check_imports.cmake
# Fails unless the PE file imports exactly the DLLs named, compared without
# regard to case, as Windows names them.
foreach(variable OBJDUMP MODULE IMPORTS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check_imports.cmake needs -D${variable}=...")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -p ${MODULE}
  OUTPUT_VARIABLE dump ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${MODULE} failed (${status}): ${errors}")
endif()

# objdump names each import descriptor's DLL on a line "DLL Name: <name>".
string(REGEX MATCHALL "DLL Name: [^\r\n]*" lines "${dump}")
set(found)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOUPPER "${dll}" dll)
  list(APPEND found "${dll}")
endforeach()
set(expected)
foreach(dll IN LISTS IMPORTS)
  string(TOUPPER "${dll}" dll)
  list(APPEND expected "${dll}")
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  string(REPLACE ";" ", " found "${found}")
  string(REPLACE ";" ", " expected "${expected}")
  message(FATAL_ERROR "${MODULE} imports ${found}; it may import ${expected} only")
endif()
string(REPLACE ";" ", " found "${found}")
message(STATUS "${MODULE} imports ${found}")
