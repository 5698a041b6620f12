# Builds one shipped example through the plain data template and checks what came out:
# success, at least one primitive line, and no non-finite number anywhere.
#   cmake -DCLI=... -DSCRIPT=... -DTEMPLATE=... -DACTUAL=... -P example.cmake
file(REMOVE "${ACTUAL}")
execute_process(
    COMMAND "${CLI}" --quiet --template "${TEMPLATE}" --output "${ACTUAL}" "${SCRIPT}"
    RESULT_VARIABLE status
    ERROR_VARIABLE errors
    TIMEOUT 300)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "tesserin-cli failed (${status}) on ${SCRIPT}:\n${errors}")
endif()
file(STRINGS "${ACTUAL}" primitives REGEX "^(box|grid|line|dot|sphere) ")
list(LENGTH primitives count)
if(count EQUAL 0)
    message(FATAL_ERROR "${SCRIPT} produced no primitive")
endif()
file(STRINGS "${ACTUAL}" nonFinite REGEX "(nan|inf)")
if(nonFinite)
    list(GET nonFinite 0 first)
    message(FATAL_ERROR "${SCRIPT} wrote a non-finite number: ${first}")
endif()
message(STATUS "${SCRIPT}: ${count} primitives")
