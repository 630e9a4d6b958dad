# A program's --help text, copied into a Markdown file between two marker
# lines, so that the usage text in the code is the one source of the options
# and the docs cannot drift from it:
#
#   <!-- begin: NAME --help -->
#   ```text
#   ...the output of PROGRAM --help...
#   ```
#   <!-- end: NAME --help -->
#
#   cmake -DPROGRAM=path -DNAME=name -DDOC=file.md -DMODE=check|update -P usage-doc.cmake
#
# MODE=check fails, naming the target that fixes it, when the block differs
# from the program's output; MODE=update rewrites the block (and only the
# block), leaving the file untouched when it is already right.
foreach(var PROGRAM NAME DOC MODE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "usage-doc.cmake needs -D${var}=...")
  endif()
endforeach()

execute_process(COMMAND "${PROGRAM}" --help
  OUTPUT_VARIABLE usage RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR usage STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help failed (status ${status})")
endif()

set(begin "<!-- begin: ${NAME} --help -->\n")
set(end "<!-- end: ${NAME} --help -->")
file(READ "${DOC}" doc)
string(FIND "${doc}" "${begin}" first)
string(FIND "${doc}" "${end}" last)
if(first EQUAL -1 OR last EQUAL -1 OR last LESS first)
  message(FATAL_ERROR "${DOC} has no block between \"${begin}\" and \"${end}\"")
endif()
string(LENGTH "${begin}" begin_length)
math(EXPR inside "${first} + ${begin_length}")
math(EXPR inside_length "${last} - ${inside}")
string(SUBSTRING "${doc}" ${inside} ${inside_length} written)
set(wanted "```text\n${usage}```\n")

if(written STREQUAL wanted)
  return()
endif()
if(MODE STREQUAL "check")
  message(FATAL_ERROR "The options in ${DOC} differ from ${NAME} --help, which is their source: "
    "run cmake --build <build dir> --target ${NAME}-doc and commit ${DOC}")
endif()
string(SUBSTRING "${doc}" 0 ${inside} head)
string(SUBSTRING "${doc}" ${last} -1 tail)
file(WRITE "${DOC}" "${head}${wanted}${tail}")
message(STATUS "Wrote ${NAME} --help into ${DOC}")
