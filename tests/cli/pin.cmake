# Pins the export of every shipped example through one template: each example is exported
# with seed 1 and the SHA-256 of the text is compared with the list in EXPECTED (lines of
# "HASH  EXAMPLE", EXAMPLE relative to EXAMPLES). With the environment variable
# TESSERIN_UPDATE_GOLDEN set, the list is rewritten from the actual outputs instead, for a
# person to review (git diff shows which examples changed).
#   cmake -DCLI=... -DEXAMPLES=... -DTEMPLATE=... -DEXPECTED=... -DACTUAL=... -P pin.cmake
cmake_policy(SET CMP0057 NEW) # if(... IN_LIST ...) in the report of what changed
foreach(var CLI EXAMPLES TEMPLATE EXPECTED ACTUAL)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "pin.cmake needs -D${var}=...")
    endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/export.cmake")
file(GLOB_RECURSE scripts RELATIVE "${EXAMPLES}" "${EXAMPLES}/*.vn")
list(SORT scripts)
set(actual_list "")
foreach(script IN LISTS scripts)
    set(SCRIPT "${EXAMPLES}/${script}")
    tesserin_export("${ACTUAL}" --seed 1)
    file(SHA256 "${ACTUAL}" hash)
    string(APPEND actual_list "${hash}  ${script}\n")
endforeach()
file(REMOVE "${ACTUAL}")

if(DEFINED ENV{TESSERIN_UPDATE_GOLDEN})
    file(WRITE "${EXPECTED}" "${actual_list}")
    message(STATUS "Rewrote ${EXPECTED}")
    return()
endif()

if(NOT EXISTS "${EXPECTED}")
    message(FATAL_ERROR "No expected list ${EXPECTED}; run the test with "
                        "TESSERIN_UPDATE_GOLDEN=1 and review the new file.")
endif()
file(READ "${EXPECTED}" expected_list)
if(NOT expected_list STREQUAL actual_list)
    string(REPLACE "\n" ";" expected_lines "${expected_list}")
    string(REPLACE "\n" ";" actual_lines "${actual_list}")
    set(changed "")
    foreach(line IN LISTS actual_lines)
        if(line AND NOT line IN_LIST expected_lines)
            string(REGEX REPLACE "^[0-9a-f]+  " "" name "${line}")
            string(APPEND changed " ${name}")
        endif()
    endforeach()
    message(FATAL_ERROR "Exports through ${TEMPLATE} differ from ${EXPECTED} for:${changed}")
endif()
