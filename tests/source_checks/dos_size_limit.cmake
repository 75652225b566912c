# cmake -DLIMIT=BYTES -DCHECK=check_size.cmake -DSCRATCH=FOLDER -P dos_size_limit.cmake
#
# Holds the build to MKDRIVE.COM's limit: the limit that the build gives the size check is at
# most 3,584 bytes, and the check fails a program one byte past it, removing it so that the next
# build tries again, while it lets one of exactly that size through.
set(most 3584)
if(NOT LIMIT MATCHES "^[0-9]+$")
  message(FATAL_ERROR "the build gave MKDRIVE.COM no limit (\"${LIMIT}\")")
endif()
if(LIMIT GREATER most)
  message(FATAL_ERROR "the build lets MKDRIVE.COM be ${LIMIT} bytes; it may be ${most} at most")
endif()

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

# A file of the given size, checked as the build checks MKDRIVE.COM; gives the check's result,
# its output and whether the file is still there.
function(check_fake bytes)
  set(fake ${SCRATCH}/FAKE.COM)
  string(REPEAT "x" ${bytes} contents)
  file(WRITE ${fake} "${contents}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DFILE=${fake} -DLIMIT=${LIMIT} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(result ${result} PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
  if(EXISTS ${fake})
    set(kept TRUE PARENT_SCOPE)
  else()
    set(kept FALSE PARENT_SCOPE)
  endif()
endfunction()

math(EXPR past "${LIMIT} + 1")
check_fake(${past})
if(result EQUAL 0)
  message(FATAL_ERROR "a program of ${past} bytes passed a limit of ${LIMIT}:\n${output}")
endif()
if(NOT output MATCHES "FAKE.COM is ${past} bytes, more than its limit of ${LIMIT} bytes")
  message(FATAL_ERROR "the check did not say why it failed:\n${output}")
endif()
if(kept)
  message(FATAL_ERROR "a program past the limit was left for the next build to take as made")
endif()

check_fake(${LIMIT})
if(NOT result EQUAL 0 OR NOT kept)
  message(FATAL_ERROR "a program of exactly ${LIMIT} bytes did not pass:\n${output}")
endif()
if(NOT output MATCHES "FAKE.COM: ${LIMIT} bytes")
  message(FATAL_ERROR "the check did not print the program's size:\n${output}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
message(STATUS "MKDRIVE.COM is held to ${LIMIT} bytes")
