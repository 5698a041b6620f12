# Installs the npm package PACKAGE into PREFIX once; leaves a failed install to the tests,
# which then skip what needs it with a message.
#   cmake -DNPM=... -DPREFIX=... -DPACKAGE=... -P npm_install.cmake
if(EXISTS "${PREFIX}/node_modules/${PACKAGE}/package.json")
    return()
endif()
execute_process(COMMAND "${NPM}" install --prefix "${PREFIX}" --no-audit --no-fund "${PACKAGE}"
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log TIMEOUT 300)
if(NOT status EQUAL 0)
    message(WARNING "npm could not install ${PACKAGE} (${status}):\n${log}")
endif()
