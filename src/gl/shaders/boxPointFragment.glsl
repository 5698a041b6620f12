#version 400
// Each sample of a small box's point (boxPointVertex.glsl): the facing face that covers it,
// in that face's colour and at that face's depth there, so that boxes in front of each
// other hide each other as their faces would; a sample no face covers is left alone. Using
// the sample's position runs this once per sample where the framebuffer has several.
flat in vec2 faceMiddle[3];
flat in vec4 faceMap[3];
flat in vec3 faceColour[3];
flat in vec3 faceDepth[3];
out vec4 fragment;

void main() {
    vec2 p = floor(gl_FragCoord.xy) + gl_SamplePosition;
    for (int k = 0; k < 3; ++k) {
        vec2 d = p - faceMiddle[k];
        vec2 onFace = vec2(dot(faceMap[k].xy, d), dot(faceMap[k].zw, d));
        if (max(abs(onFace.x), abs(onFace.y)) <= 0.5) {
            fragment = vec4(faceColour[k], 1.0);
            gl_FragDepth = faceDepth[k].x + dot(faceDepth[k].yz, onFace);
            return;
        }
    }
    discard;
}
