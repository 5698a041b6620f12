// A small box's facing faces in the window, worked out the same way by both stages of the
// point program (boxPointVertex.glsl, boxPointFragment.glsl): the vertex stage hands on only
// the box's shape, 12 numbers instead of 24 for its faces, since the driver pays for each
// number a point carries, and the fragment stage rebuilds the faces from it to the bit.
//
// The shape: the box's middle in the window and its depth there, and each edge k in the
// window (the projection's derivative at the middle) with its change of depth, both taken
// toward the side of the pair of faces across edge k that is turned to the eye.

// A face that covers nothing: its middle far away and its map sending every offset from there
// farther still (a sample right on its middle would stay at 0).
const vec4 nowhereMap = vec4(1e20, 0.0, 0.0, 1e20);
const vec2 nowhere = vec2(-1e20);

// The facing face across edge k: the map from a window offset to the face's own coordinates
// (both within -0.5..0.5 on the face); its middle in the window, its depth there and how the
// depth changes along edge k (the face spanned by edges i and j changes by the .w of faces i
// and j along its own two coordinates). A face seen edge-on covers nothing.
void placeFace(int k, vec2 window, float depth, vec2 edge[3], float deeper[3], out vec4 map,
               out vec4 place) {
    vec2 u = edge[(k + 1) % 3], v = edge[(k + 2) % 3];
    float area = u.x * v.y - u.y * v.x;
    bool edgeOn = abs(area) <= 1e-12;
    map = edgeOn ? nowhereMap : vec4(v.y, -v.x, -u.y, u.x) / area;
    place = vec4(edgeOn ? nowhere : window + 0.5 * edge[k], depth + 0.5 * deeper[k], deeper[k]);
}
