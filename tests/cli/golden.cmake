# One golden test: exports SCRIPT through TEMPLATE with tesserin-cli and compares the text
# with EXPECTED byte for byte. With the environment variable TESSERIN_UPDATE_GOLDEN set, the
# expected file is rewritten from the actual output instead, for a person to review.
#   cmake -DCLI=... -DSCRIPT=... -DTEMPLATE=... -DEXPECTED=... -DACTUAL=... -P golden.cmake
foreach(var CLI SCRIPT TEMPLATE EXPECTED ACTUAL)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "golden.cmake needs -D${var}=...")
    endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/export.cmake")
tesserin_export("${ACTUAL}" --seed 1)

if(DEFINED ENV{TESSERIN_UPDATE_GOLDEN})
    get_filename_component(folder "${EXPECTED}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${ACTUAL}" "${EXPECTED}")
    message(STATUS "Rewrote ${EXPECTED}")
    return()
endif()

if(NOT EXISTS "${EXPECTED}")
    message(FATAL_ERROR "No expected output ${EXPECTED}; run the test with "
                        "TESSERIN_UPDATE_GOLDEN=1 and review the new file.")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${EXPECTED}" "${ACTUAL}"
                RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
    message(FATAL_ERROR "Output of ${SCRIPT} differs from ${EXPECTED}; actual output in "
                        "${ACTUAL}. Compare with: diff ${EXPECTED} ${ACTUAL}")
endif()
