# ctest script: builds the Windows check project from scratch with the
# toolchain file, then makes sure the result is a Windows program that takes
# the clock from winmm.dll and the file search from kernel32.dll.
#   cmake -DSOURCE_DIR=<project> -DBINARY_DIR=<scratch> -P check.cmake
file(REMOVE_RECURSE ${BINARY_DIR})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run("configure" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/tdl/mingw -B ${BINARY_DIR}
    -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
    -DLINDORIA_SOURCE_DIR=${SOURCE_DIR} -DCMAKE_BUILD_TYPE=Release)
run("build" ${CMAKE_COMMAND} --build ${BINARY_DIR})

run("objdump" x86_64-w64-mingw32-objdump -p ${BINARY_DIR}/win32check.exe)
foreach(expected "file format pei-x86-64" "DLL Name: WINMM.dll" "timeBeginPeriod" "timeGetTime"
                 "DLL Name: KERNEL32.dll" "FindFirstFileA" "FindNextFileA" "FindClose")
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "win32check.exe: \"${expected}\" not found in:\n${output}")
  endif()
endforeach()
message(STATUS "win32check.exe: Windows program with the multimedia timer and the file search")
