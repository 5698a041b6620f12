// An opaque box that looks smaller than a few pixels, as one point that covers it on screen.
// The vertex shader places the box's facing faces in the window, as parallelograms about the
// box's middle (so small a box shows no perspective of its own), and lights each face once;
// the fragment shader (boxPointFragment.glsl) keeps the samples those faces cover.
layout(location = 0) in vec3 base;
layout(location = 1) in vec3 edge1;
layout(location = 2) in vec3 edge2;
layout(location = 3) in vec3 edge3;
layout(location = 4) in vec4 boxColour;

// The product of projection and modelview.
uniform mat4 clipFromWorld;
// The viewport's lower left corner and size, in device pixels.
uniform vec4 viewportArea;
// Where in a pixel the framebuffer's samples lie (0..1 from its lower left corner), for the
// boxes that hold none; sampleCount 0 keeps every box.
uniform int sampleCount;
uniform vec2 samplePosition[16];

// Per pair of opposite faces, the one turned to the eye: its middle in the window, the map
// from a window offset to the face's own coordinates (both within -0.5..0.5 on the face),
// its lit colour, and its depth: at the middle, and how it changes along the face's two
// coordinates.
flat out vec2 faceMiddle[3];
flat out vec4 faceMap[3];
flat out vec3 faceColour[3];
flat out vec3 faceDepth[3];

void main() {
    vec3 edges[3] = vec3[](edge1, edge2, edge3);
    vec3 middle = base + 0.5 * (edge1 + edge2 + edge3);
    vec4 clip = clipFromWorld * vec4(middle, 1.0);
    vec4 eye = modelView * vec4(middle, 1.0);
    vec3 eyeMiddle = eye.xyz / eye.w;
    vec3 ndc = clip.xyz / clip.w;
    vec2 halfSize = 0.5 * viewportArea.zw;
    vec2 window = viewportArea.xy + (ndc.xy + 1.0) * halfSize;
    float depth = 0.5 * ndc.z + 0.5;
    // Each edge in the window (the projection's derivative at the middle), its change of
    // depth, and the edge in the eye.
    vec2 onScreen[3];
    float deeper[3];
    vec3 inEye[3];
    for (int k = 0; k < 3; ++k) {
        vec4 c = clipFromWorld * vec4(edges[k], 0.0);
        vec3 change = (c.xyz - ndc * c.w) / clip.w;
        onScreen[k] = halfSize * change.xy;
        deeper[k] = 0.5 * change.z;
        inEye[k] = mat3(modelView) * edges[k];
    }
    for (int k = 0; k < 3; ++k) {
        int i = (k + 1) % 3, j = (k + 2) % 3;
        vec3 n = cross(inEye[i], inEye[j]);
        float along = dot(inEye[k], n);
        // The face at +edge k / 2 from the middle, or the one at -edge k / 2: the one on the
        // eye's side of the pair (the eye is at the origin).
        float side = dot(-eyeMiddle, n) * along >= 0.0 ? 1.0 : -1.0;
        faceMiddle[k] = window + 0.5 * side * onScreen[k];
        faceDepth[k] = vec3(depth + 0.5 * side * deeper[k], deeper[i], deeper[j]);
        vec2 u = onScreen[i], v = onScreen[j];
        float area = u.x * v.y - u.y * v.x;
        // A face seen edge-on covers nothing: its middle goes far away and its map sends every
        // offset from there farther still (a sample right on its middle would stay at 0).
        bool edgeOn = abs(area) <= 1e-12;
        faceMap[k] = edgeOn ? vec4(1e20, 0.0, 0.0, 1e20) : vec4(v.y, -v.x, -u.y, u.x) / area;
        if (edgeOn)
            faceMiddle[k] = vec2(-1e20);
        vec3 N = normalize((along >= 0.0 ? side : -side) * n);
        faceColour[k] = litUnit(eyeMiddle + 0.5 * side * inEye[k], N, boxColour).rgb;
    }
    gl_Position = clip;
    // A square about the middle that holds the whole box, and every pixel it touches.
    vec2 reach = abs(onScreen[0]) + abs(onScreen[1]) + abs(onScreen[2]);
    gl_PointSize = max(reach.x, reach.y) + 1.0;
    // A box narrower than half a pixel lies within two by two pixels and may well cover none
    // of their samples; then it changes nothing and is left out here, before it costs a point
    // (with many boxes to a pixel, most of them). Wider boxes nearly always cover one.
    if (sampleCount > 0 && max(reach.x, reach.y) < 0.5) {
        vec2 corner = floor(window - 0.5 * reach);
        bool covers = false;
        for (int pixel = 0; pixel < 4; ++pixel)
            for (int s = 0; s < sampleCount; ++s) {
                vec2 p = corner + vec2(pixel & 1, pixel >> 1) + samplePosition[s];
                for (int k = 0; k < 3; ++k) {
                    vec2 d = p - faceMiddle[k];
                    vec2 onFace = vec2(dot(faceMap[k].xy, d), dot(faceMap[k].zw, d));
                    covers = covers || max(abs(onFace.x), abs(onFace.y)) <= 0.5;
                }
            }
        if (!covers)
            gl_Position = vec4(2.0, 2.0, 2.0, 1.0); // outside the view: drawn nowhere
    }
}
