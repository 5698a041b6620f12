// Opaque boxes that look smaller than a few pixels, BOXES consecutive ones (1, 2 or 4) as one
// point that covers them on screen: the driver pays for each point, so neighbours share one
// where their union still looks small. For each box the vertex shader places its facing faces
// in the window, as parallelograms about the box's middle (so small a box shows no
// perspective of its own), and lights each face once; the fragment shader
// (boxPointFragment.glsl) keeps, per sample, the nearest of the faces that cover it.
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

// Per box and pair of opposite faces, the one turned to the eye (face 3 b + k of box b): the
// map from a window offset to the face's own coordinates (both within -0.5..0.5 on the face);
// its middle in the window, its depth there, and how the depth changes along edge k of the
// box (the face spanned by edges i and j changes by the .w of faces i and j along its own
// two coordinates); its lit colour, packed into 8 bits a channel (as the framebuffer keeps
// it), three faces to a vector. Packed so, four boxes fit the varyings of a common driver.
flat out vec4 faceMap[3 * BOXES];
flat out vec4 facePlace[3 * BOXES];
flat out uvec3 faceColour[BOXES];

// A face that covers nothing: its middle far away and its map sending every offset from there
// farther still (a sample right on its middle would stay at 0).
const vec4 nowhereMap = vec4(1e20, 0.0, 0.0, 1e20);
const vec2 nowhere = vec2(-1e20);

// Box b's faces set, its extent in the window returned as its lowest and highest corner;
// false where it covers none of the samples it might (then its faces cover nothing).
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
    vec3 colours[3];
    for (int k = 0; k < 3; ++k) {
        int i = (k + 1) % 3, j = (k + 2) % 3;
        vec3 n = cross(inEye[i], inEye[j]);
        float along = dot(inEye[k], n);
        // The face at +edge k / 2 from the middle, or the one at -edge k / 2: the one on the
        // eye's side of the pair (the eye is at the origin).
        float side = dot(-eyeMiddle, n) * along >= 0.0 ? 1.0 : -1.0;
        vec2 u = onScreen[i], v = onScreen[j];
        float area = u.x * v.y - u.y * v.x;
        // A face seen edge-on covers nothing.
        bool edgeOn = abs(area) <= 1e-12;
        faceMap[3 * b + k] = edgeOn ? nowhereMap : vec4(v.y, -v.x, -u.y, u.x) / area;
        facePlace[3 * b + k] =
            vec4(edgeOn ? nowhere : window + 0.5 * side * onScreen[k],
                 depth + 0.5 * side * deeper[k], deeper[k]);
        vec3 N = normalize((along >= 0.0 ? side : -side) * n);
        colours[k] = litUnit(eyeMiddle + 0.5 * side * inEye[k], N, boxColour).rgb;
    }
    faceColour[b] = uvec3(packUnorm4x8(vec4(colours[0], 1.0)), packUnorm4x8(vec4(colours[1], 1.0)),
                          packUnorm4x8(vec4(colours[2], 1.0)));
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
                    vec2 d = p - facePlace[3 * b + k].xy;
                    vec4 m = faceMap[3 * b + k];
                    vec2 onFace = vec2(dot(m.xy, d), dot(m.zw, d));
                    covers = covers || max(abs(onFace.x), abs(onFace.y)) <= 0.5;
                }
            }
        if (!covers) {
            for (int k = 0; k < 3; ++k) {
                faceMap[3 * b + k] = nowhereMap;
                facePlace[3 * b + k].xy = nowhere;
            }
            return false;
        }
    }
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
