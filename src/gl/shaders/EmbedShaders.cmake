# Writes the GLSL files SOURCES ("|"-separated paths) into OUTPUT, a C++ header with one
# string constant per file, named after the file (lighting.glsl becomes Shaders::lighting).
# The text is kept byte for byte, so the program needs no shader files at run time.
#   cmake -DSOURCES=a.glsl|b.glsl -DOUTPUT=Header.h -P EmbedShaders.cmake
string(REPLACE "|" ";" SOURCES "${SOURCES}")
set(_delimiter "glsl")
set(_text "// Generated from src/gl/shaders at build time: edit the .glsl files instead.\n")
string(APPEND _text "#pragma once\n\nnamespace Tesserin::Gl::Shaders {\n")
foreach(_source IN LISTS SOURCES)
    get_filename_component(_name "${_source}" NAME_WE)
    if(NOT _name MATCHES "^[A-Za-z][A-Za-z0-9]*$")
        message(FATAL_ERROR "${_source}: a shader's file name must be a C++ name")
    endif()
    file(READ "${_source}" _glsl)
    string(FIND "${_glsl}" ")${_delimiter}\"" _clash)
    if(NOT _clash EQUAL -1)
        message(FATAL_ERROR "${_source} holds the text )${_delimiter}\" that ends the string")
    endif()
    string(APPEND _text "\ninline constexpr char ${_name}[] = R\"${_delimiter}(${_glsl})${_delimiter}\";\n")
endforeach()
string(APPEND _text "\n} // namespace Tesserin::Gl::Shaders\n")
file(WRITE "${OUTPUT}" "${_text}")
