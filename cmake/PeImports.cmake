# suite_pe_imports(<objdump> <file> <out-var>)
# The DLLs a PE file imports, upper-cased (Windows compares their names
# without regard to case), as objdump -p reads them from its import
# descriptors: one line "DLL Name: <name>" each.
function(suite_pe_imports objdump file out)
  execute_process(COMMAND ${objdump} -p ${file}
    OUTPUT_VARIABLE dump ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${objdump} -p ${file} failed (${status}): ${errors}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]*" lines "${dump}")
  set(found)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
    string(STRIP "${dll}" dll)
    string(TOUPPER "${dll}" dll)
    list(APPEND found "${dll}")
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
