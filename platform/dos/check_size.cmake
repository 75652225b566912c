# Prints the size of a DOS program; where it is larger than LIMIT bytes, removes it and fails,
# so that the next build tries again.
file(SIZE ${FILE} bytes)
get_filename_component(name ${FILE} NAME)
if(bytes GREATER LIMIT)
  file(REMOVE ${FILE})
  message(FATAL_ERROR "${name} is ${bytes} bytes, more than its limit of ${LIMIT} bytes")
endif()
message(STATUS "${name}: ${bytes} bytes")
