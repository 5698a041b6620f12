# Builds one shipped example and checks what came out: the build draws something, and its
# export through the plain data template succeeds, starts with the template's header, fills
# every placeholder, writes only finite numbers and has one line for every object built.
#   cmake -DCLI=... -DSCRIPT=... -DTEMPLATE=... -DACTUAL=... -P example.cmake
execute_process(COMMAND "${CLI}" --quiet "${SCRIPT}" RESULT_VARIABLE status
                OUTPUT_VARIABLE counted ERROR_VARIABLE errors TIMEOUT 300)
if(NOT status EQUAL 0 OR NOT counted MATCHES "^[1-9][0-9]* objects\n$")
    message(FATAL_ERROR "tesserin-cli failed (${status}) on ${SCRIPT}: ${counted}\n${errors}")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/export.cmake")
tesserin_export("${ACTUAL}")
file(STRINGS "${ACTUAL}" header LIMIT_COUNT 1)
if(NOT header STREQUAL "# Tesserin build data, one primitive per line.")
    message(FATAL_ERROR "${ACTUAL} does not start with the template's header: ${header}")
endif()
file(STRINGS "${ACTUAL}" primitives REGEX "^[a-z:]+ [A-Z][a-z]+[0-9]+ ")
file(STRINGS "${ACTUAL}" bad REGEX "[{}]|nan|inf")
if(bad)
    list(GET bad 0 first)
    message(FATAL_ERROR "${SCRIPT} exported a bad line: ${first}")
endif()
list(LENGTH primitives count)
string(REGEX REPLACE " objects\n$" "" objects "${counted}")
if(NOT count EQUAL objects)
    message(FATAL_ERROR "${SCRIPT} built ${objects} objects but exported ${count} lines")
endif()
message(STATUS "${SCRIPT}: ${count} primitive lines")
