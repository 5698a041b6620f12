# Exports one script to every mesh format and has outside readers check the files: the
# Khronos glTF validator must report no error in the .glb, the .gltf and the .glb with
# instanced boxes, and assimp must load
# the OBJ, PLY and STL with the faces the export reported (OBJ counts lines and points as
# faces; PLY and STL hold the triangles). At most the STL export may warn, once.
#   cmake -DCLI=... -DSCRIPT=... -DOUTPUT=<folder/name> [-DASSIMP=...] [-DNODE=... -DVALIDATOR=...
#         -DNODE_MODULES=...] [-DEXPECTED_TRIANGLES=N] -P meshexport.cmake
set(formats glb gltf ply obj stl)
foreach(format IN LISTS formats)
    set(file "${OUTPUT}.${format}")
    file(REMOVE "${file}")
    execute_process(COMMAND "${CLI}" "${SCRIPT}" -o "${file}" RESULT_VARIABLE status
                    OUTPUT_VARIABLE out ERROR_VARIABLE log TIMEOUT 300)
    if(NOT status EQUAL 0 OR NOT EXISTS "${file}")
        message(FATAL_ERROR "tesserin-cli failed (${status}) exporting ${SCRIPT} to ${file}:\n${log}")
    endif()
    if(NOT log MATCHES "Exported ([0-9]+) triangles, ([0-9]+) line segments and ([0-9]+) points")
        message(FATAL_ERROR "no export summary for ${file}:\n${log}")
    endif()
    set(triangles_${format} ${CMAKE_MATCH_1})
    math(EXPR faces_${format} "${CMAKE_MATCH_1} + ${CMAKE_MATCH_2} + ${CMAKE_MATCH_3}")
    string(REGEX MATCHALL "(was|were) not exported" dropped "${log}")
    list(LENGTH dropped dropped)
    if(dropped GREATER 1 OR (dropped GREATER 0 AND NOT format STREQUAL "stl"))
        message(FATAL_ERROR "${file}: unexpected warnings:\n${log}")
    endif()
endforeach()
if(DEFINED EXPECTED_TRIANGLES AND NOT triangles_stl EQUAL EXPECTED_TRIANGLES)
    message(FATAL_ERROR "${SCRIPT}: ${triangles_stl} triangles, expected ${EXPECTED_TRIANGLES}")
endif()

# The boxes as instances of one unit box as well.
execute_process(COMMAND "${CLI}" "${SCRIPT}" --instancing -o "${OUTPUT}.instanced.glb"
                RESULT_VARIABLE status ERROR_VARIABLE log TIMEOUT 300)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "tesserin-cli --instancing failed (${status}) on ${SCRIPT}:\n${log}")
endif()

if(NODE AND EXISTS "${NODE_MODULES}/gltf-validator")
    set(ENV{NODE_PATH} "${NODE_MODULES}")
    execute_process(COMMAND "${NODE}" "${VALIDATOR}" "${OUTPUT}.glb" "${OUTPUT}.gltf"
                            "${OUTPUT}.instanced.glb"
                    RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report
                    TIMEOUT 300)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the glTF validator rejected ${OUTPUT}.glb/.gltf:\n${report}")
    endif()
    message(STATUS "${report}")
else()
    message(STATUS "glTF validation skipped: node or the gltf-validator package is missing")
endif()

if(ASSIMP)
    foreach(format obj ply stl)
        set(expected ${triangles_${format}})
        if(format STREQUAL "obj")
            set(expected ${faces_obj})
        endif()
        # assimp reads no mesh without faces: a PLY or STL of lines and dots only.
        if(expected EQUAL 0 OR (NOT format STREQUAL "obj" AND triangles_${format} EQUAL 0))
            message(STATUS "${OUTPUT}.${format}: no triangles, not loaded")
            continue()
        endif()
        execute_process(COMMAND "${ASSIMP}" info "${OUTPUT}.${format}" RESULT_VARIABLE status
                        OUTPUT_VARIABLE info ERROR_VARIABLE info TIMEOUT 300)
        if(NOT status EQUAL 0 OR NOT info MATCHES "\nFaces: *([0-9]+)")
            message(FATAL_ERROR "assimp failed (${status}) on ${OUTPUT}.${format}:\n${info}")
        endif()
        if(NOT CMAKE_MATCH_1 EQUAL expected)
            message(FATAL_ERROR "assimp read ${CMAKE_MATCH_1} faces from ${OUTPUT}.${format}, "
                                "the export wrote ${expected}")
        endif()
        message(STATUS "${OUTPUT}.${format}: ${expected} faces")
    endforeach()
else()
    message(STATUS "assimp checks skipped: assimp is not installed")
endif()
