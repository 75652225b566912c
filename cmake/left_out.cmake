# One line for each part of the build that this machine cannot make, saying what was left out
# and why (the pieces of the reason are joined). With MKDRIVE_REQUIRE_ALL (tools/check in CI)
# nothing may be left out.
function(mkdrive_left_out what)
  string(JOIN "" why ${ARGN})
  if(MKDRIVE_REQUIRE_ALL)
    message(FATAL_ERROR "${what} cannot be built: ${why}")
  endif()
  message(STATUS "${what} left out: ${why}")
endfunction()
