# The CTest entries that this build leaves out though another build runs them, each with why:
# one line each, the entry's name and the reason after a tab, in tests-left-out.txt of the build
# folder, where tools/check's summary finds them.
set(MKDRIVE_TESTS_LEFT_OUT ${CMAKE_BINARY_DIR}/tests-left-out.txt)
file(WRITE ${MKDRIVE_TESTS_LEFT_OUT} "")
function(add_left_out_tests why)
  foreach(name ${ARGN})
    file(APPEND ${MKDRIVE_TESTS_LEFT_OUT} "${name}\t${why}\n")
  endforeach()
endfunction()
