# A part of the tests that this machine cannot build still shows in CTest, counted as skipped
# with its reason. The reason is an argument of its own, never part of a shell's command, so
# that no character of it changes what runs.
function(add_skipped_test name why)
  mkdrive_left_out(${name} "${why}")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped ${name}: ${why}")
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped ")
endfunction()
