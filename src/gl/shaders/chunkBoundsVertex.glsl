#version 330
// The bounds of a chunk of boxes, only to find whether any of their samples would pass the
// depth test: no light, no colour that shows.
layout(location = 0) in vec3 corner;
uniform mat4 clipFromWorld;
out vec4 colour;
void main() {
    gl_Position = clipFromWorld * vec4(corner, 1.0);
    colour = vec4(0.0);
}
