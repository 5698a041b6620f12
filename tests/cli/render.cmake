# End to end: exports SCRIPT through TEMPLATE and renders the scene with an outside
# renderer into a small PNG, which must exist and not be empty.
#   cmake -DCLI=... -DSCRIPT=... -DTEMPLATE=... -DSCENE=... -DIMAGE=... -DRENDERER=povray|sunflow
#         [-DSUNFLOW_JAR=... -DDRIVER=scripts/render-sunflow] -P render.cmake
include("${CMAKE_CURRENT_LIST_DIR}/export.cmake")
file(REMOVE "${IMAGE}")
tesserin_export("${SCENE}")

if(RENDERER STREQUAL "povray")
    # -D: no display window; -A: no anti-aliasing, a quick render is all this checks.
    set(command "${POVRAY}" +W160 +H120 -D -V -A "+I${SCENE}" "+O${IMAGE}")
elseif(RENDERER STREQUAL "sunflow")
    set(ENV{SUNFLOW_JAR} "${SUNFLOW_JAR}")
    set(command "${DRIVER}" "${SCENE}" "${IMAGE}" 160 120)
else()
    message(FATAL_ERROR "unknown renderer ${RENDERER}")
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE log
                ERROR_VARIABLE log TIMEOUT 600)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${RENDERER} failed (${status}) on ${SCENE}:\n${log}")
endif()
if(log MATCHES "Parse Error|[Ee]xception|error :")
    message(FATAL_ERROR "${RENDERER} reported errors on ${SCENE}:\n${log}")
endif()
if(NOT EXISTS "${IMAGE}")
    message(FATAL_ERROR "${RENDERER} wrote no image ${IMAGE}:\n${log}")
endif()
file(SIZE "${IMAGE}" bytes)
if(bytes EQUAL 0)
    message(FATAL_ERROR "${RENDERER} wrote an empty image ${IMAGE}")
endif()
message(STATUS "${RENDERER}: ${IMAGE}, ${bytes} bytes")
