# cmake -DBUILD_DIR=... -DPREFIX=... -DAPP_ID=... -DBINDIR=... -DDATADIR=... [-DAPPSTREAMCLI=...]
#       -P install-test.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${errors}")
endif()

set(data "${PREFIX}/${DATADIR}")
foreach(file
        "${PREFIX}/${BINDIR}/tesserin"
        "${PREFIX}/${BINDIR}/tesserin-cli"
        "${data}/tesserin/Examples/Default.vn"
        "${data}/tesserin/Misc/about.html"
        "${data}/tesserin/Misc/reference.html"
        "${data}/tesserin/Misc/povray.rendertemplate"
        "${data}/applications/${APP_ID}.desktop"
        "${data}/metainfo/${APP_ID}.metainfo.xml"
        "${data}/mime/packages/${APP_ID}.xml"
        "${data}/icons/hicolor/48x48/apps/${APP_ID}.png"
        "${data}/icons/hicolor/256x256/apps/${APP_ID}.png")
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

# The metainfo, the launcher and the icon agree with each other as installed.
if(APPSTREAMCLI)
    execute_process(COMMAND "${APPSTREAMCLI}" validate-tree --no-net "${PREFIX}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "appstreamcli validate-tree failed:\n${out}")
    endif()
endif()

# The MIME type is well-formed and claims "*.vn".
find_program(UPDATE_MIME_DATABASE update-mime-database)
if(UPDATE_MIME_DATABASE)
    execute_process(COMMAND "${UPDATE_MIME_DATABASE}" "${data}/mime"
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    file(STRINGS "${data}/mime/globs2" globs REGEX "text/x-vornic:\\*\\.vn")
    if(NOT status EQUAL 0 OR NOT globs)
        message(FATAL_ERROR "the MIME type of scripts is not taken up:\n${out}")
    endif()
endif()

# Started from elsewhere, as a desktop menu starts it; it runs until stopped, so the test
# ends it after a few seconds and reads what it logged.
set(work "${PREFIX}/elsewhere")
file(MAKE_DIRECTORY "${work}")
file(WRITE "${work}/tree.vn" "box\n")
if(NOT DEFINED ENV{DISPLAY} AND NOT DEFINED ENV{WAYLAND_DISPLAY})
    set(ENV{QT_QPA_PLATFORM} offscreen)
endif()
# Settings and recovery files of its own: a recovery file left in the user's data folder
# would be offered first, and the test's kill would leave its lock there.
file(REMOVE_RECURSE "${PREFIX}/home")
set(ENV{XDG_DATA_HOME} "${PREFIX}/home/data")
set(ENV{XDG_CONFIG_HOME} "${PREFIX}/home/config")
execute_process(COMMAND "${PREFIX}/${BINDIR}/tesserin" tree.vn
                WORKING_DIRECTORY "${work}" TIMEOUT 5
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status MATCHES "timeout")
    message(FATAL_ERROR "the installed program ended by itself (${status}):\n${out}")
endif()
foreach(expected
        "Loading file: ${data}/tesserin/Examples/Default.vn"
        "Loading file: ${work}/tree.vn"
        "Welcome to Tesserin.")
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the installed program did not log '${expected}':\n${out}")
    endif()
endforeach()
string(FIND "${out}" "Could not locate directory" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "the installed program missed its data:\n${out}")
endif()
string(FIND "${out}" "Loading file: ${data}/tesserin/Examples/Default.vn" first)
string(FIND "${out}" "Loading file: ${work}/tree.vn" second)
if(NOT first LESS second)
    message(FATAL_ERROR "the script named on the command line opened before the default one")
endif()
