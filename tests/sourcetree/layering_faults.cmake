# cmake -DCHECK=layering.cmake -DFAULTS=faults/src -P layering_faults.cmake
#
# Runs the layering check on a small tree in which every kind of fault is made once and
# fails unless the check fails with exactly these lines: an upward include (also of a
# header that does not exist, and one in angle brackets), a sideways one, GL and widget
# headers in the headless layers and in gl, and two pairs of folders that include each other.
# A header found in no layer is not reported.

cmake_minimum_required(VERSION 3.21)

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${FAULTS} -P ${CHECK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0)
    message(FATAL_ERROR "the layering check passed a tree that breaks it:\n${out}${err}")
endif()

set(expected
    [[src/engine/build/Upward.h:2: engine may not include gui: "gui/view/EngineWidget.h" (engine includes only engine, scene, base)]]
    [[src/engine/build/Upward.h:3: engine includes no GL header: <GL/gl.h>]]
    [[src/engine/build/Upward.h:4: engine includes no widget header: <QWidget>]]
    [[src/export/Sideways.h:2: export may not include cli: "cli/Main.h" (export includes only export, engine, scene, base)]]
    [[src/gl/Labelled.h:2: gl includes no widget header: <QtWidgets/QLabel>]]
    [[src/scene/Drawn.h:1: scene includes no GL header: <QOpenGLContext>]]
    [[src/scene/Drawn.h:3: scene may not include engine: "engine/build/Upward.h" (scene includes only scene, base)]]
    [[src/engine/build/Upward.h:1: folders include each other: engine/build -> engine/rules -> engine/build]]
    [[src/gui/view/Back.h:1: folders include each other: gui/view -> gui/window -> gui/view]]
    [[layering: 9 include(s) break the layering]]
)
string(REGEX MATCHALL "[^\n]+" reported "${err}")
list(FILTER reported INCLUDE REGEX "^(src/|  layering: )")
list(TRANSFORM reported STRIP)
if(NOT reported STREQUAL expected)
    string(REPLACE ";" "\n" want "${expected}")
    message(FATAL_ERROR "the layering check reported\n${err}\ninstead of\n${want}")
endif()
