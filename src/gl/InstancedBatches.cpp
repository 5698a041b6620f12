#include "InstancedBatches.h"

#include "scene/Geometry.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace Tesserin::Gl {

using namespace Tesserin::Scene;

namespace {

// Attribute locations: up to six vectors and the colour of an instance, and the unit normal
// of a sphere's vertex.
enum Location { v0, v1, v2, v3, v4, v5, colour = 6, unitNormal = 7 };

// The uniforms and the light every program shares.
const char* const lightingSource = R"(
uniform mat4 modelView;
uniform mat4 projection;
uniform mat3 normalMatrix;
uniform vec4 sceneAmbient, lightAmbient, lightDiffuse, lightSpecular, lightPosition;
uniform vec4 materialSpecular;

// The fixed-function light: one positional light, a viewer at infinity, ambient and diffuse
// from the colour, one specular material, evaluated per vertex. `N` is the unit normal in eye
// coordinates.
vec4 litUnit(vec3 eye, vec3 N, vec4 c) {
    vec3 L = normalize(lightPosition.xyz - eye);
    float NdotL = dot(N, L);
    vec3 H = normalize(L + vec3(0.0, 0.0, 1.0));
    float spec = NdotL > 0.0 ? shininessPower(max(dot(N, H), 0.0)) : 0.0;
    vec3 rgb = sceneAmbient.rgb * c.rgb + lightAmbient.rgb * c.rgb +
               max(NdotL, 0.0) * lightDiffuse.rgb * c.rgb +
               spec * lightSpecular.rgb * materialSpecular.rgb;
    return vec4(clamp(rgb, 0.0, 1.0), clamp(c.a, 0.0, 1.0));
}

// The same for a world-space normal `n` of any length.
vec4 lit(vec3 eye, vec3 n, vec4 c) {
    return litUnit(eye, normalize(normalMatrix * n), c);
}
)";

const char* const vertexShaderBody = R"(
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
    int k = gl_VertexID - face * 4;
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
)";

// An opaque box with volume shows at most three faces, one of each pair of opposite faces:
// the one whose outer side the eye is on. Only those are drawn: each box is one point, which
// this shader turns into up to three faces, so a million boxes are one draw call of a million
// vertices. A pair seen edge-on or from between its planes draws nothing.
const char* const facingGeometrySource = R"(
layout(points) in;
layout(triangle_strip, max_vertices = 12) out;
out vec4 colour;
// The boxes' records, four texels each, from the draw's first box on.
uniform samplerBuffer boxRecords;
uniform int firstBox;
// The product of projection and modelview, and the sign of the modelview's determinant
// (which turns normals the way the normal matrix does).
uniform mat4 clipFromWorld;
uniform float normalSign;

// The box's base corner and edges, in eye and in clip coordinates: every corner is a sum of
// them, so each box costs eight matrix products instead of two per corner.
vec4 eyeBase, clipBase;
vec4 eyeEdge[3], clipEdge[3];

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
    // The corners in drawn order as the box lists them, and its normal (inward for a
    // mirrored box, lit as such).
    vec4 eo = far ? eyeBase + eyeEdge[k] : eyeBase;
    vec4 co = far ? clipBase + clipEdge[k] : clipBase;
    vec4 eu = eyeEdge[i], ev = eyeEdge[j], cu = clipEdge[i], cv = clipEdge[j];
    vec3 N = normalize((far ? normalSign : -normalSign) * n);
    // The strip 1 2 0 3 makes the triangles 0 1 2 and 0 2 3, OpenGL's split of a quad. The
    // corners are chosen, not branched to: the software renderer runs a geometry shader for
    // several boxes at once and would take both branches.
    vec4 eo2 = eo + ev, co2 = co + cv;
    vec4 eo3 = eo + eu, co3 = co + cu;
    vec4 eo4 = eo3 + ev, co4 = co3 + cv;
    corner(far ? eo4 : eo2, far ? co4 : co2, N, c);
    corner(far ? eo2 : eo4, far ? co2 : co4, N, c);
    corner(far ? eo3 : eo, far ? co3 : co, N, c);
    corner(far ? eo : eo3, far ? co : co3, N, c);
    EndPrimitive();
}

void main() {
    int texel = (firstBox + gl_PrimitiveIDIn) * 4;
    vec4 t0 = texelFetch(boxRecords, texel), t1 = texelFetch(boxRecords, texel + 1);
    vec4 t2 = texelFetch(boxRecords, texel + 2);
    vec3 base = t0.xyz, d1 = vec3(t0.w, t1.xy), d2 = vec3(t1.zw, t2.x), d3 = t2.yzw;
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
)";

const char* const fragmentShader = R"(#version 330
in vec4 colour;
out vec4 fragment;
void main() {
    fragment = colour;
}
)";

// Batch 0 holds the opaque boxes with volume, three faces each; batch k + 1 the primitives
// of kind k (for boxes: the others). Where the order is given up, batch 0 comes first.
constexpr int facingBoxes = 0;
int batchOf(Kind kind) {
    return int(kind) + 1;
}
Kind kindOf(int batch) {
    return batch == facingBoxes ? Kind::Box : Kind(batch - 1);
}

const char* batchDefine(int batch) {
    if (batch == facingBoxes)
        return "#define FACING\n";
    switch (kindOf(batch)) {
    case Kind::Box:
        return "#define SOLID\n#define BOX\n";
    case Kind::Mesh:
        return "#define SOLID\n";
    case Kind::Sphere:
        return "#define SPHERE\n";
    case Kind::Grid:
        return "#define GRID\n";
    case Kind::Line:
        return "#define LINE\n";
    case Kind::Dot:
        return "#define DOT\n";
    }
    return "";
}

// x to the material's shininess, as a GLSL function: squarings and products, which the
// software renderer runs several times faster than pow() and which are exact to rounding.
std::string shininessPowerSource() {
    std::string body = "float shininessPower(float x) {\n    float r = 1.0, p = x;\n";
    for (int e = ViewLighting::shininess; e > 0; e >>= 1) {
        if (e & 1)
            body += "    r *= p;\n";
        if (e > 1)
            body += "    p *= p;\n";
    }
    return body + "    return r;\n}\n";
}

unsigned int compile(GLenum type, const std::string& source) {
    const unsigned int shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

unsigned int link(int batch) {
    const std::string version = "#version 330\n";
    const std::string lighting = shininessPowerSource() + lightingSource;
    const unsigned int vertex =
        compile(GL_VERTEX_SHADER, version + batchDefine(batch) + lighting + vertexShaderBody);
    const unsigned int geometry =
        batch == facingBoxes
            ? compile(GL_GEOMETRY_SHADER, version + lighting + facingGeometrySource)
            : 0;
    const unsigned int fragment = compile(GL_FRAGMENT_SHADER, fragmentShader);
    unsigned int program = 0;
    if (vertex && fragment && (geometry || batch != facingBoxes)) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        if (geometry)
            glAttachShader(program, geometry);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    if (vertex)
        glDeleteShader(vertex);
    if (geometry)
        glDeleteShader(geometry);
    if (fragment)
        glDeleteShader(fragment);
    return program;
}

std::size_t strideOf(Kind kind) {
    switch (kind) {
    case Kind::Box:
    case Kind::Grid:
        return sizeof(BoxRecord);
    case Kind::Mesh:
        return sizeof(MeshRecord);
    case Kind::Sphere:
        return sizeof(SphereRecord);
    case Kind::Line:
        return sizeof(LineRecord);
    case Kind::Dot:
        return sizeof(DotRecord);
    }
    return 0;
}

template <typename Record> void fill(unsigned int name, const std::vector<Record>& records) {
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(records.size() * sizeof(Record)),
                 records.empty() ? nullptr : records.data(), GL_STATIC_DRAW);
}

void setVector(int program, const char* name, const float* v) {
    glUniform4fv(glGetUniformLocation(GLuint(program), name), 1, v);
}

} // namespace

bool InstancedBatches::create() {
    using L = ViewLighting;
    for (int k = 0; k < batchCount; ++k) {
        Program& p = programs[k];
        p.name = link(k);
        if (!p.name) {
            release();
            return false;
        }
        p.modelView = glGetUniformLocation(p.name, "modelView");
        p.projection = glGetUniformLocation(p.name, "projection");
        p.normalMatrix = glGetUniformLocation(p.name, "normalMatrix");
        p.clipFromWorld = glGetUniformLocation(p.name, "clipFromWorld");
        p.normalSign = glGetUniformLocation(p.name, "normalSign");
        p.firstBox = glGetUniformLocation(p.name, "firstBox");
        glUseProgram(p.name);
        setVector(int(p.name), "sceneAmbient", L::sceneAmbient);
        setVector(int(p.name), "lightAmbient", L::ambient);
        setVector(int(p.name), "lightDiffuse", L::diffuse);
        setVector(int(p.name), "lightSpecular", L::specular);
        setVector(int(p.name), "lightPosition", L::position);
        setVector(int(p.name), "materialSpecular", L::materialSpecular);
    }
    glUseProgram(0);
    glGenBuffers(batchCount, records);

    // Each quad (corners 0..3 as drawn) as the triangles 0, 1, 2 and 0, 2, 3, the split
    // OpenGL makes of a quad: a mesh's faces need not be flat, so another split would light
    // and place them differently.
    GLushort indices[6 * 6];
    for (int face = 0; face < 6; ++face) {
        const GLushort base = GLushort(face * 4);
        const GLushort split[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i)
            indices[face * 6 + i] = GLushort(base + split[i]);
    }
    glGenBuffers(1, &solidIndices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, solidIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    std::vector<Triangle> triangles;
    appendSphereTriangles(triangles, Float3(), 1.0f);
    std::vector<Float3> normals;
    for (const Triangle& t : triangles)
        for (const Float3& n : t.normals)
            normals.push_back(n);
    sphereVertices = int(normals.size());
    glGenBuffers(1, &sphereNormals);
    fill(sphereNormals, normals);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void InstancedBatches::release() {
    for (Program& p : programs) {
        if (p.name)
            glDeleteProgram(p.name);
        p = Program();
    }
    if (records[0])
        glDeleteBuffers(batchCount, records);
    for (unsigned int& r : records)
        r = 0;
    if (solidIndices)
        glDeleteBuffers(1, &solidIndices);
    if (sphereNormals)
        glDeleteBuffers(1, &sphereNormals);
    solidIndices = sphereNormals = 0;
    if (boxTexture)
        glDeleteTextures(1, &boxTexture);
    boxTexture = 0;
    segments.clear();
}

// The geometry shader reads a box as four texels: base, the three edges, the colour.
static_assert(sizeof(BoxRecord) == 16 * sizeof(float) && offsetof(BoxRecord, color) == 48,
              "box records are four RGBA texels");

bool InstancedBatches::showsThreeFaces(const BoxRecord& box) {
    if (!(box.color[3] >= 1.0f))
        return false; // translucent: the faces behind show through
    const Float3 c = Float3::cross(box.dir2, box.dir3);
    const double volume =
        double(box.dir1.x) * c.x + double(box.dir1.y) * c.y + double(box.dir1.z) * c.z;
    const double edges =
        double(box.dir1.length()) * double(box.dir2.length()) * double(box.dir3.length());
    // Flat or collapsed boxes keep all six faces, drawn in their order.
    return std::isfinite(volume) && std::abs(volume) > 1e-6 * edges;
}

std::vector<BatchRun> InstancedBatches::batchRuns(const Tesserin::Scene::Scene& scene,
                                                  const std::vector<bool>& threeFaces) {
    std::vector<BatchRun> runs;
    runs.reserve(scene.runs().size());
    std::size_t box = 0;
    for (const Run& run : scene.runs()) {
        if (run.kind != Kind::Box) {
            runs.push_back({batchOf(run.kind), run.count});
            continue;
        }
        // A run of boxes splits where they change between three faces and six.
        for (std::uint32_t i = 0; i < run.count; ++i, ++box) {
            const int batch = threeFaces[box] ? facingBoxes : batchOf(Kind::Box);
            if (i > 0 && runs.back().batch == batch)
                ++runs.back().count;
            else
                runs.push_back({batch, 1});
        }
    }
    return runs;
}

void InstancedBatches::upload(const Tesserin::Scene::Scene& scene) {
    std::vector<BoxRecord> facing, others;
    std::vector<bool> threeFaces(scene.boxes().size());
    facing.reserve(scene.boxes().size());
    // The facing boxes are read from a buffer texture, four texels a box; past the driver's
    // size for one, every box draws its six faces instead.
    GLint maxTexels = 0;
    glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &maxTexels);
    const bool facingFits = scene.boxes().size() <= std::size_t(std::max(maxTexels, 0)) / 4;
    for (std::size_t i = 0; i < scene.boxes().size(); ++i) {
        const BoxRecord& box = scene.boxes()[i];
        threeFaces[i] = facingFits && showsThreeFaces(box);
        (threeFaces[i] ? facing : others).push_back(box);
    }
    fill(records[facingBoxes], facing);
    if (!boxTexture)
        glGenTextures(1, &boxTexture);
    glBindTexture(GL_TEXTURE_BUFFER, boxTexture);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, records[facingBoxes]);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    facing = std::vector<BoxRecord>();
    fill(records[batchOf(Kind::Box)], others);
    fill(records[batchOf(Kind::Grid)], scene.grids());
    fill(records[batchOf(Kind::Sphere)], scene.spheres());
    fill(records[batchOf(Kind::Line)], scene.lines());
    fill(records[batchOf(Kind::Dot)], scene.dots());
    fill(records[batchOf(Kind::Mesh)], scene.meshes());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    segments = planSegments(batchRuns(scene, threeFaces), batchCount);
}

void InstancedBatches::setCamera(const Program& program, const Camera& camera) const {
    const Camera::Matrix mv = camera.modelView(), pr = camera.projection();
    float modelView[16], projection[16];
    for (int i = 0; i < 16; ++i) {
        modelView[i] = float(mv[std::size_t(i)]);
        projection[i] = float(pr[std::size_t(i)]);
    }
    // The inverse transpose of the upper 3x3, which turns normals as the fixed-function
    // pipeline does (a script may set a rotation that is not orthonormal).
    auto m = [&](int row, int column) { return double(mv[std::size_t(column * 4 + row)]); };
    double cofactor[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cofactor[r][c] = m(r1, c1) * m(r2, c2) - m(r1, c2) * m(r2, c1);
        }
    // The cofactor matrix is the inverse transpose times the determinant; the shader
    // normalises, so only the determinant's sign matters.
    const double determinant =
        m(0, 0) * cofactor[0][0] + m(0, 1) * cofactor[0][1] + m(0, 2) * cofactor[0][2];
    const double sign = determinant < 0 ? -1.0 : 1.0;
    float normalMatrix[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            normalMatrix[c * 3 + r] = float(sign * cofactor[r][c]);
    if (program.clipFromWorld >= 0) {
        float clipFromWorld[16];
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row) {
                double sum = 0.0;
                for (int k = 0; k < 4; ++k)
                    sum += pr[std::size_t(k * 4 + row)] * mv[std::size_t(column * 4 + k)];
                clipFromWorld[column * 4 + row] = float(sum);
            }
        glUniformMatrix4fv(program.clipFromWorld, 1, GL_FALSE, clipFromWorld);
        glUniform1f(program.normalSign, float(sign));
    }
    glUniformMatrix4fv(program.modelView, 1, GL_FALSE, modelView);
    glUniformMatrix4fv(program.projection, 1, GL_FALSE, projection);
    glUniformMatrix3fv(program.normalMatrix, 1, GL_FALSE, normalMatrix);
}

void InstancedBatches::pointAttributes(int batch, std::size_t first) const {
    const Kind kind = kindOf(batch);
    const GLsizei stride = GLsizei(strideOf(kind));
    const char* start = reinterpret_cast<const char*>(first * strideOf(kind));
    auto vector = [&](int location, int size, std::size_t offset) {
        glEnableVertexAttribArray(GLuint(location));
        glVertexAttribPointer(GLuint(location), size, GL_FLOAT, GL_FALSE, stride, start + offset);
        // Dots are one vertex each.
        const bool perVertex = kind == Kind::Dot;
        glVertexAttribDivisor(GLuint(location), perVertex ? 0 : 1);
    };
    glBindBuffer(GL_ARRAY_BUFFER, records[batch]);
    switch (kind) {
    case Kind::Box:
    case Kind::Grid:
        vector(v0, 3, offsetof(BoxRecord, base));
        vector(v1, 3, offsetof(BoxRecord, dir1));
        vector(v2, 3, offsetof(BoxRecord, dir2));
        vector(v3, 3, offsetof(BoxRecord, dir3));
        vector(colour, 4, offsetof(BoxRecord, color));
        break;
    case Kind::Mesh:
        vector(v0, 3, offsetof(MeshRecord, startBase));
        vector(v1, 3, offsetof(MeshRecord, startDir1));
        vector(v2, 3, offsetof(MeshRecord, startDir2));
        vector(v3, 3, offsetof(MeshRecord, endBase));
        vector(v4, 3, offsetof(MeshRecord, endDir1));
        vector(v5, 3, offsetof(MeshRecord, endDir2));
        vector(colour, 4, offsetof(MeshRecord, color));
        break;
    case Kind::Sphere:
        vector(v0, 3, offsetof(SphereRecord, center));
        vector(v1, 1, offsetof(SphereRecord, radius));
        vector(colour, 4, offsetof(SphereRecord, color));
        glBindBuffer(GL_ARRAY_BUFFER, sphereNormals);
        glEnableVertexAttribArray(unitNormal);
        glVertexAttribPointer(unitNormal, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glVertexAttribDivisor(unitNormal, 0);
        break;
    case Kind::Line:
        vector(v0, 3, offsetof(LineRecord, from));
        vector(v1, 3, offsetof(LineRecord, to));
        vector(colour, 4, offsetof(LineRecord, color));
        break;
    case Kind::Dot:
        vector(v0, 3, offsetof(DotRecord, position));
        vector(colour, 4, offsetof(DotRecord, color));
        break;
    }
}

void InstancedBatches::drawSegment(const DrawSegment& segment) {
    const GLsizei instances = GLsizei(segment.count);
    if (segment.batch == facingBoxes) {
        glUniform1i(programs[facingBoxes].firstBox, GLint(segment.first));
        glBindBuffer(GL_ARRAY_BUFFER, records[facingBoxes]);
        glEnableVertexAttribArray(v0);
        glVertexAttribPointer(v0, 3, GL_FLOAT, GL_FALSE, sizeof(BoxRecord),
                              reinterpret_cast<const void*>(segment.first * sizeof(BoxRecord)));
        glBindTexture(GL_TEXTURE_BUFFER, boxTexture);
        glDrawArrays(GL_POINTS, 0, instances);
        glBindTexture(GL_TEXTURE_BUFFER, 0);
        return resetAttributes();
    }
    pointAttributes(segment.batch, segment.first);
    switch (kindOf(segment.batch)) {
    case Kind::Box:
        glDrawElementsInstanced(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr, instances);
        break;
    case Kind::Mesh:
        glDrawElementsInstanced(GL_TRIANGLES, 24, GL_UNSIGNED_SHORT, nullptr, instances);
        break;
    case Kind::Sphere:
        glDrawArraysInstanced(GL_TRIANGLES, 0, sphereVertices, instances);
        break;
    case Kind::Grid:
        glDrawArraysInstanced(GL_LINES, 0, 24, instances);
        break;
    case Kind::Line:
        glDrawArraysInstanced(GL_LINES, 0, 2, instances);
        break;
    case Kind::Dot:
        glDrawArrays(GL_POINTS, 0, instances);
        break;
    }
    resetAttributes();
}

void InstancedBatches::resetAttributes() {
    for (int location = 0; location <= unitNormal; ++location) {
        glVertexAttribDivisor(GLuint(location), 0);
        glDisableVertexAttribArray(GLuint(location));
    }
}

void InstancedBatches::draw(const Camera& camera) {
    bool cameraSet[batchCount] = {};
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, solidIndices);
    for (const DrawSegment& s : segments) {
        const Program& program = programs[s.batch];
        glUseProgram(program.name);
        if (!cameraSet[s.batch]) {
            setCamera(program, camera);
            cameraSet[s.batch] = true;
        }
        drawSegment(s);
    }
    glUseProgram(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace Tesserin::Gl
