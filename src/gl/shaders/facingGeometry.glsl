layout(points) in;
layout(triangle_strip, max_vertices = 12) out;
out vec4 colour;
// The boxes' records, four texels each, from the draw's first box on.
uniform samplerBuffer boxRecords;
uniform int firstBox;
// The product of projection and modelview.
uniform mat4 clipFromWorld;

// The box's base corner and edges, in eye and in clip coordinates: every corner is a sum of
// them, so each box costs eight matrix products instead of two per corner.
vec4 eyeBase, clipBase;
vec4 eyeEdge[3], clipEdge[3];
// Whether the box's edges are left-handed in the world.
bool mirrored;

void corner(vec4 eye, vec4 clip, vec3 N, vec4 c) {
    colour = litUnit(eye.xyz / eye.w, N, c);
    gl_Position = clip;
    EmitVertex();
}

// The pair of faces spanned by edges i and j, the far one edge k away.
void face(int i, int j, int k, vec4 c) {
    // Affine maps keep where a point lies between two parallel planes, so the test runs in
    // eye coordinates, with the eye at the origin.
    vec3 n = cross(eyeEdge[i].xyz, eyeEdge[j].xyz);
    // Where the eye is along edge k: 0 at the near face's plane, 1 at the far one's.
    float t = dot(-eyeBase.xyz, n) / dot(eyeEdge[k].xyz, n);
    if (t > 0.0 && t < 1.0)
        return;
    bool far = t >= 1.0;
    // The side of the pair's planes edge k leads to: the far face's outward normal points
    // there, the near face's away. In eye coordinates this holds for mirrored boxes and
    // mirroring cameras alike.
    bool along = dot(eyeEdge[k].xyz, n) >= 0.0;
    // The corners in drawn order as the box lists them, and the face's outward normal.
    vec4 eo = far ? eyeBase + eyeEdge[k] : eyeBase;
    vec4 co = far ? clipBase + clipEdge[k] : clipBase;
    vec4 eu = eyeEdge[i], ev = eyeEdge[j], cu = clipEdge[i], cv = clipEdge[j];
    vec3 N = normalize((far == along ? 1.0 : -1.0) * n);
    // The strip 1 2 0 3 makes the triangles 0 1 2 and 0 2 3, OpenGL's split of a quad; a
    // mirrored box (edges left-handed in the world) winds the other way. The corners are
    // chosen, not branched to: the software renderer runs a geometry shader for several
    // boxes at once and would take both branches.
    bool turned = far != mirrored;
    vec4 eo2 = eo + ev, co2 = co + cv;
    vec4 eo3 = eo + eu, co3 = co + cu;
    vec4 eo4 = eo3 + ev, co4 = co3 + cv;
    corner(turned ? eo4 : eo2, turned ? co4 : co2, N, c);
    corner(turned ? eo2 : eo4, turned ? co2 : co4, N, c);
    corner(turned ? eo3 : eo, turned ? co3 : co, N, c);
    corner(turned ? eo : eo3, turned ? co : co3, N, c);
    EndPrimitive();
}

void main() {
    int texel = (firstBox + gl_PrimitiveIDIn) * 4;
    vec4 t0 = texelFetch(boxRecords, texel), t1 = texelFetch(boxRecords, texel + 1);
    vec4 t2 = texelFetch(boxRecords, texel + 2);
    vec3 base = t0.xyz, d1 = vec3(t0.w, t1.xy), d2 = vec3(t1.zw, t2.x), d3 = t2.yzw;
    mirrored = dot(cross(d1, d2), d3) < 0.0;
    eyeBase = modelView * vec4(base, 1.0);
    clipBase = clipFromWorld * vec4(base, 1.0);
    eyeEdge[0] = modelView * vec4(d1, 0.0);
    eyeEdge[1] = modelView * vec4(d2, 0.0);
    eyeEdge[2] = modelView * vec4(d3, 0.0);
    clipEdge[0] = clipFromWorld * vec4(d1, 0.0);
    clipEdge[1] = clipFromWorld * vec4(d2, 0.0);
    clipEdge[2] = clipFromWorld * vec4(d3, 0.0);
    vec4 c = texelFetch(boxRecords, texel + 3);
    face(0, 1, 2, c);
    face(1, 2, 0, c);
    face(2, 0, 1, c);
}
