layout(location = 0) in vec3 a0;
layout(location = 1) in vec3 a1;
layout(location = 2) in vec3 a2;
layout(location = 3) in vec3 a3;
layout(location = 4) in vec3 a4;
layout(location = 5) in vec3 a5;
layout(location = 6) in vec4 instanceColour;
layout(location = 7) in vec3 sphereNormal;

out vec4 colour;


// The corner of a box or mesh that sums the edge vectors whose bits are set in `mask`.
vec3 corner(int mask, vec3 e[5]) {
    vec3 p = vec3(0.0);
    for (int k = 0; k < 5; ++k)
        if ((mask & (1 << k)) != 0)
            p += e[k];
    return p;
}

#if defined(SOLID)
// Per face, its four corners in the order they are drawn; odd faces have the reversed
// normal. A box's edges are dir1, dir2, dir3; a mesh's startDir1, startDir2, the way to the
// end base, endDir1, endDir2.
#if defined(BOX)
const int corners[24] = int[](0, 2, 3, 1, 5, 7, 6, 4, 0, 4, 6, 2, 3, 7, 5, 1, 0, 1, 5, 4, 6, 7, 3, 2);
#else
const int corners[16] = int[](0, 1, 12, 4, 4, 20, 2, 0, 1, 3, 28, 12, 20, 28, 3, 2);
#endif

void main() {
#if defined(BOX)
    vec3 e[5] = vec3[](a1, a2, a3, vec3(0.0), vec3(0.0));
#else
    vec3 e[5] = vec3[](a1, a2, a3 - a0, a4, a5);
#endif
    int face = gl_VertexID / 4;
    vec3 p0 = corner(corners[face * 4], e), p1 = corner(corners[face * 4 + 1], e);
    vec3 p2 = corner(corners[face * 4 + 2], e), p3 = corner(corners[face * 4 + 3], e);
    bool reversed = (face & 1) == 1;
    vec3 n = reversed ? cross(p3 - p2, p0 - p3) : cross(p1 - p0, p3 - p0);
    // Two parallel edges: the diagonals' cross product; no area at all: +z.
    if (dot(n, n) == 0.0)
        n = reversed ? -cross(p1 - p3, p0 - p2) : cross(p2 - p0, p3 - p1);
    if (dot(n, n) == 0.0)
        n = vec3(0.0, 0.0, 1.0);
    // A mirroring placement (left-handed edges; a mesh's third edge leads to its end base)
    // turns the faces inside out: each is turned round, normal and winding, to face outward.
    bool mirrored = dot(cross(e[0], e[1]), e[2]) < 0.0;
    if (mirrored)
        n = -n;
    int k = gl_VertexID - face * 4;
    if (mirrored)
        k = (4 - k) & 3;
    vec3 local = k == 0 ? p0 : k == 1 ? p1 : k == 2 ? p2 : p3;
    vec4 eye = modelView * vec4(a0 + local, 1.0);
    colour = lit(eye.xyz / eye.w, n, instanceColour);
    gl_Position = projection * eye;
}
#elif defined(FACING)
// The geometry shader reads the box itself; the base corner is fed only so that the draw
// has an enabled array, which some compatibility drivers require.
void main() {
    gl_Position = vec4(a0, 1.0);
}
#elif defined(SPHERE)
void main() {
    vec4 eye = modelView * vec4(a0 + sphereNormal * a1.x, 1.0);
    colour = lit(eye.xyz / eye.w, sphereNormal, instanceColour);
    gl_Position = projection * eye;
}
#elif defined(GRID)
// Two loops and four edges of the cell, as vertex pairs; bits as for a box.
const int corners[24] = int[](0, 2, 2, 3, 3, 1, 1, 0, 4, 6, 6, 7, 7, 5, 5, 4, 4, 0, 2, 6, 3, 7, 1, 5);
void main() {
    vec3 e[5] = vec3[](a1, a2, a3, vec3(0.0), vec3(0.0));
    colour = instanceColour;
    gl_Position = projection * (modelView * vec4(a0 + corner(corners[gl_VertexID], e), 1.0));
}
#elif defined(LINE)
void main() {
    colour = instanceColour;
    gl_Position = projection * (modelView * vec4(gl_VertexID == 0 ? a0 : a1, 1.0));
}
#else
void main() {
    colour = instanceColour;
    gl_Position = projection * (modelView * vec4(a0, 1.0));
}
#endif
