# Included by the command-line test scripts: tesserin_export(OUTPUT [option...]) exports
# SCRIPT through TEMPLATE with tesserin-cli (CLI) into OUTPUT, removing an old OUTPUT first,
# and fails the test when tesserin-cli fails. The options come before --template.
function(tesserin_export output)
    file(REMOVE "${output}")
    execute_process(
        COMMAND "${CLI}" --quiet ${ARGN} --template "${TEMPLATE}" --output "${output}" "${SCRIPT}"
        RESULT_VARIABLE status
        ERROR_VARIABLE errors
        TIMEOUT 300)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "tesserin-cli failed (${status}) on ${SCRIPT}:\n${errors}")
    endif()
endfunction()
