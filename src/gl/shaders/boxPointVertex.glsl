// Opaque boxes that look smaller than a few pixels, BOXES consecutive ones (1, 2 or 4) as one
// point that covers them on screen: the driver pays for each point, so neighbours share one
// where their union still looks small. For each box the vertex shader places its facing faces
// in the window, as parallelograms about the box's middle (so small a box shows no
// perspective of its own), and lights each face once; it hands on the box's shape, from which
// the fragment shader (boxPointFragment.glsl) rebuilds the faces and keeps, per sample, the
// nearest of those that cover it.
//
// Each box is its 64-byte record as four vectors: base and edge 1's x; edge 1's y and z and
// edge 2's x and y; edge 2's z and edge 3; the colour.
layout(location = 0) in vec4 record[4 * BOXES];

// The product of projection and modelview.
uniform mat4 clipFromWorld;
// The viewport's lower left corner and size, in device pixels.
uniform vec4 viewportArea;
// Where in a pixel the framebuffer's samples lie (0..1 from its lower left corner), for the
// boxes that hold none; sampleCount 0 keeps every box.
uniform int sampleCount;
uniform vec2 samplePosition[16];

// Per box, its shape (boxFaces.glsl) in three vectors: its middle in the window, its depth
// there and edge 0's change of depth; edges 0 and 1 in the window; edge 2 and the change of
// depth along edges 1 and 2. The lit colours of its facing faces (face k of box b is number
// 3 b + k), packed into 8 bits a channel (as the framebuffer keeps them), four to a vector.
// Packed so, four boxes fit the varyings of a common driver with room to spare.
flat out vec4 boxShape[3 * BOXES];
flat out uvec4 faceColour[(3 * BOXES + 3) / 4];

// Box b's shape and face colours set, its extent in the window returned as its lowest and
// highest corner; false where it covers none of the samples it might (then its faces cover
// nothing).
bool placeBox(int b, out vec2 low, out vec2 high) {
    vec4 r0 = record[4 * b], r1 = record[4 * b + 1], r2 = record[4 * b + 2];
    vec4 boxColour = record[4 * b + 3];
    vec3 base = r0.xyz;
    vec3 edges[3] = vec3[](vec3(r0.w, r1.xy), vec3(r1.zw, r2.x), r2.yzw);
    vec3 middle = base + 0.5 * (edges[0] + edges[1] + edges[2]);
    vec4 clip = clipFromWorld * vec4(middle, 1.0);
    vec4 eye = modelView * vec4(middle, 1.0);
    vec3 eyeMiddle = eye.xyz / eye.w;
    vec3 ndc = clip.xyz / clip.w;
    // The first box's clip coordinates place the point in depth (every box of a point lies
    // within the clip volume).
    if (b == 0)
        gl_Position = clip;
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
    vec2 edge[3];
    float edgeDeeper[3];
    for (int k = 0; k < 3; ++k) {
        int i = (k + 1) % 3, j = (k + 2) % 3;
        vec3 n = cross(inEye[i], inEye[j]);
        float along = dot(inEye[k], n);
        // The face at +edge k / 2 from the middle, or the one at -edge k / 2: the one on the
        // eye's side of the pair (the eye is at the origin).
        float side = dot(-eyeMiddle, n) * along >= 0.0 ? 1.0 : -1.0;
        edge[k] = side * onScreen[k];
        edgeDeeper[k] = side * deeper[k];
        vec3 N = normalize((along >= 0.0 ? side : -side) * n);
        int face = 3 * b + k;
        faceColour[face / 4][face % 4] =
            packUnorm4x8(vec4(litUnit(eyeMiddle + 0.5 * side * inEye[k], N, boxColour).rgb, 1.0));
    }
    vec4 faceMap[3], facePlace[3];
    for (int k = 0; k < 3; ++k)
        placeFace(k, window, depth, edge, edgeDeeper, faceMap[k], facePlace[k]);
    vec2 reach = abs(onScreen[0]) + abs(onScreen[1]) + abs(onScreen[2]);
    low = window - 0.5 * reach;
    high = window + 0.5 * reach;
    // A box narrower than half a pixel lies within two by two pixels and may well cover none
    // of their samples; then it changes nothing and is left out here, before it costs a share
    // of a point (with many boxes to a pixel, most of them). Wider boxes nearly always cover
    // one.
    if (sampleCount > 0 && max(reach.x, reach.y) < 0.5) {
        vec2 corner = floor(low);
        bool covers = false;
        for (int pixel = 0; pixel < 4; ++pixel)
            for (int s = 0; s < sampleCount; ++s) {
                vec2 p = corner + vec2(pixel & 1, pixel >> 1) + samplePosition[s];
                for (int k = 0; k < 3; ++k) {
                    vec2 d = p - facePlace[k].xy;
                    vec4 m = faceMap[k];
                    vec2 onFace = vec2(dot(m.xy, d), dot(m.zw, d));
                    covers = covers || max(abs(onFace.x), abs(onFace.y)) <= 0.5;
                }
            }
        if (!covers) {
            // Edges of no length: every face seen edge-on.
            boxShape[3 * b] = vec4(window, depth, 0.0);
            boxShape[3 * b + 1] = vec4(0.0);
            boxShape[3 * b + 2] = vec4(0.0);
            return false;
        }
    }
    boxShape[3 * b] = vec4(window, depth, edgeDeeper[0]);
    boxShape[3 * b + 1] = vec4(edge[0], edge[1]);
    boxShape[3 * b + 2] = vec4(edge[2], edgeDeeper[1], edgeDeeper[2]);
    return true;
}

// The window's extent of the boxes that cover a sample, widened by box b's where it does.
void addBox(int b, inout vec2 low, inout vec2 high, inout bool any) {
    vec2 boxLow, boxHigh;
    if (placeBox(b, boxLow, boxHigh)) {
        low = min(low, boxLow);
        high = max(high, boxHigh);
        any = true;
    }
}

void main() {
    vec2 low = vec2(1e30), high = vec2(-1e30);
    bool any = false;
    // Box by box, each with its own number written out rather than a loop's: the driver then
    // needs no varying chosen at run time, which would cost it several times more.
    addBox(0, low, high, any);
#if BOXES >= 2
    addBox(1, low, high, any);
#endif
#if BOXES >= 4
    addBox(2, low, high, any);
    addBox(3, low, high, any);
#endif
    if (!any) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0); // outside the view: drawn nowhere
        gl_PointSize = 1.0;
        return;
    }
    // A square about the middle of that extent that holds it: the point covers the samples
    // (without several, the pixel middles) within its square, and those are all the boxes'
    // faces can cover. A 32nd of a pixel more keeps the rounding of its edges off them; each
    // pixel more would cost the driver a larger point.
    vec2 size = high - low;
    gl_PointSize = max(size.x, size.y) + 1.0 / 32.0;
#if BOXES > 1
    vec2 centre = 0.5 * (low + high);
    gl_Position.xy = ((centre - viewportArea.xy) / (0.5 * viewportArea.zw) - 1.0) * gl_Position.w;
#endif
}
