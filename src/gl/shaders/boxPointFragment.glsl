// Each sample of a point of small boxes (boxPointVertex.glsl): of each box, the facing face
// that covers it; of those, the nearest (the first box's where they tie, as drawing the boxes
// one after another would keep), in that face's colour and at that face's depth there, so
// that boxes in front of each other hide each other as their faces would; a sample no face
// covers is left alone. Using the sample's position runs this once per sample where the
// framebuffer has several.
flat in vec4 boxShape[3 * BOXES];
flat in uvec4 faceColour[(3 * BOXES + 3) / 4];
out vec4 fragment;

// Box b's facing face that covers `p`, if one does, taken where it is nearer than what the
// boxes before it gave. The faces are rebuilt from the box's shape as the vertex stage built
// them (boxFaces.glsl), which costs less than carrying them.
void addBox(int b, vec2 p, inout float nearest, inout uint colour, inout bool covered) {
    vec4 middle = boxShape[3 * b], edges = boxShape[3 * b + 1], last = boxShape[3 * b + 2];
    vec2 edge[3] = vec2[](edges.xy, edges.zw, last.xy);
    float deeper[3] = float[](middle.w, last.z, last.w);
    vec4 faceMap[3], facePlace[3];
    for (int k = 0; k < 3; ++k)
        placeFace(k, middle.xy, middle.z, edge, deeper, faceMap[k], facePlace[k]);
    for (int k = 0; k < 3; ++k) {
        vec4 place = facePlace[k];
        vec4 m = faceMap[k];
        vec2 d = p - place.xy;
        vec2 onFace = vec2(dot(m.xy, d), dot(m.zw, d));
        if (max(abs(onFace.x), abs(onFace.y)) <= 0.5) {
            int i = (k + 1) % 3, j = (k + 2) % 3;
            float depth = place.z + dot(vec2(facePlace[i].w, facePlace[j].w), onFace);
            if (!covered || depth < nearest) {
                nearest = depth;
                int face = 3 * b + k;
                colour = faceColour[face / 4][face % 4];
            }
            covered = true;
            return; // a box's facing faces do not overlap
        }
    }
}

void main() {
    vec2 p = floor(gl_FragCoord.xy) + gl_SamplePosition;
    float nearest = 0.0;
    uint colour = 0u;
    bool covered = false;
    // Box by box, with numbers written out (see boxPointVertex.glsl).
    addBox(0, p, nearest, colour, covered);
#if BOXES >= 2
    addBox(1, p, nearest, colour, covered);
#endif
#if BOXES >= 4
    addBox(2, p, nearest, colour, covered);
    addBox(3, p, nearest, colour, covered);
#endif
    if (!covered)
        discard;
    fragment = vec4(unpackUnorm4x8(colour).rgb, 1.0);
    gl_FragDepth = nearest;
}
