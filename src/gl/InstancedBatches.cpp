#include "InstancedBatches.h"

#include "gl/shaders/ShaderSources.h"

#include "scene/Geometry.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>

namespace Tesserin::Gl {

using namespace Tesserin::Scene;

namespace {

// Attribute locations: up to six vectors and the colour of an instance, and the unit normal
// of a sphere's vertex.
enum Location { v0, v1, v2, v3, v4, v5, colour = 6, unitNormal = 7 };

// Batch 0 holds the opaque boxes with volume, three faces each; batch k + 1 the primitives
// of kind k (for boxes: the others). Where opaque primitives are drawn first, batch 0 comes
// first.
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

const char* batchLabel(int batch) {
    if (batch == facingBoxes)
        return "boxes, facing faces";
    switch (kindOf(batch)) {
    case Kind::Box:
        return "boxes";
    case Kind::Mesh:
        return "meshes";
    case Kind::Sphere:
        return "spheres";
    case Kind::Grid:
        return "grids";
    case Kind::Line:
        return "lines";
    case Kind::Dot:
        return "dots";
    }
    return "";
}

// A batch's program, from the files in shaders/: the vertex shader (instanceVertex.glsl) in
// the variant of the batch's kind, the fragment shader (colourFragment.glsl), and ahead of
// the vertex and geometry shaders the uniforms and the light every program shares
// (lighting.glsl).
// An opaque box with volume shows at most three faces, one of each pair of opposite faces:
// the one whose outer side the eye is on. Only those are drawn: each box is one point, which
// the geometry shader (facingGeometry.glsl) turns into up to three faces, so a million boxes
// are one draw call of a million vertices. A pair seen edge-on or from between its planes
// draws nothing.
ShaderProgram link(int batch) {
    using Stage = ShaderProgram::Stage;
    const std::string version = "#version 330\n";
    const std::string lighting = shininessPowerSource() + "\n" + Shaders::lighting;
    ShaderProgram program(batchLabel(batch));
    program.compile(Stage::Vertex,
                    version + batchDefine(batch) + lighting + "\n" + Shaders::instanceVertex);
    if (batch == facingBoxes)
        program.compile(Stage::Geometry, version + lighting + "\n" + Shaders::facingGeometry);
    program.compile(Stage::Fragment, Shaders::colourFragment);
    program.link();
    return program;
}

// Whether the context compiles GLSL 4.00 (its version reads "4.50", "4.60 NVIDIA", ...).
bool hasGlsl400() {
    const char* text = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    int major = 0, minor = 0;
    return text && std::sscanf(text, "%d.%d", &major, &minor) == 2 && major >= 4;
}

// The program of boxes drawn as points, `boxes` to a point: GLSL 4.00, for the samples'
// positions and the packing of colours.
ShaderProgram linkBoxPoints(int boxes) {
    using Stage = ShaderProgram::Stage;
    const std::string header = "#version 400\n#define BOXES " + std::to_string(boxes) + "\n";
    ShaderProgram program(boxes == 1 ? "boxes, a point each"
                                     : "boxes, " + std::to_string(boxes) + " to a point");
    const std::string faces = header + Shaders::boxFaces + "\n";
    program.compile(Stage::Vertex, faces + shininessPowerSource() + "\n" + Shaders::lighting +
                                       "\n" + Shaders::boxPointVertex);
    program.compile(Stage::Fragment, faces + Shaders::boxPointFragment);
    program.link();
    return program;
}

// Whether the driver has the vertex attributes and varyings for `boxes` boxes to a point:
// four vectors of attributes a box, and four vectors of varyings (16 components: three
// vectors of its shape, three face colours).
bool holdsBoxesPerPoint(int boxes) {
    GLint attributes = 0, varyings = 0, outputs = 0, inputs = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    glGetIntegerv(GL_MAX_VARYING_COMPONENTS, &varyings);
    glGetIntegerv(GL_MAX_VERTEX_OUTPUT_COMPONENTS, &outputs);
    glGetIntegerv(GL_MAX_FRAGMENT_INPUT_COMPONENTS, &inputs);
    const GLint components = 16 * boxes;
    return attributes >= 4 * boxes && varyings >= components && outputs >= components + 4 &&
           inputs >= components;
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

void setVector(const ShaderProgram& program, const char* name, const float* v) {
    glUniform4fv(program.uniform(name), 1, v);
}

// The light and material every program shares.
void setLighting(const ShaderProgram& shaders) {
    using L = ViewLighting;
    glUseProgram(shaders.name());
    setVector(shaders, "sceneAmbient", L::sceneAmbient);
    setVector(shaders, "lightAmbient", L::ambient);
    setVector(shaders, "lightDiffuse", L::diffuse);
    setVector(shaders, "lightSpecular", L::specular);
    setVector(shaders, "lightPosition", L::position);
    setVector(shaders, "materialSpecular", L::materialSpecular);
}

} // namespace

void InstancedBatches::locateUniforms(Program& p) {
    const ShaderProgram& shaders = p.shaders;
    p.modelView = shaders.uniform("modelView");
    p.projection = shaders.uniform("projection");
    p.normalMatrix = shaders.uniform("normalMatrix");
    p.clipFromWorld = shaders.uniform("clipFromWorld");
    p.firstBox = shaders.uniform("firstBox");
}

void InstancedBatches::linkPointPrograms() {
    mostBoxesPerPoint = 0;
    // Without them every box draws face by face; a driver without GLSL 4.00 is not asked (and
    // warns of no refusal), nor one without room for the boxes of a point.
    if (!hasGlsl400())
        return;
    for (int i = 0; i < 3; ++i) {
        PointProgram& p = pointPrograms[i];
        p.boxes = 1 << i;
        if (!holdsBoxesPerPoint(p.boxes))
            break;
        p.program.shaders = linkBoxPoints(p.boxes);
        if (!p.program.shaders.isLinked())
            break;
        locateUniforms(p.program);
        setLighting(p.program.shaders);
        p.viewportArea = p.program.shaders.uniform("viewportArea");
        p.sampleCount = p.program.shaders.uniform("sampleCount");
        p.samplePosition = p.program.shaders.uniform("samplePosition");
        mostBoxesPerPoint = p.boxes;
    }
}

const InstancedBatches::PointProgram& InstancedBatches::pointProgramOf(int boxes) const {
    for (const PointProgram& p : pointPrograms)
        if (p.boxes == boxes)
            return p;
    return pointPrograms[0];
}

bool InstancedBatches::create() {
    for (int k = 0; k < batchCount; ++k) {
        Program& p = programs[k];
        p.shaders = link(k);
        if (!p.shaders.isLinked()) {
            release();
            return false;
        }
        locateUniforms(p);
        setLighting(p.shaders);
    }
    linkPointPrograms();
    // Without it every chunk in view is drawn.
    hiddenChunks.create();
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
        p.shaders.release();
        p = Program();
    }
    for (PointProgram& p : pointPrograms) {
        p.program.shaders.release();
        p = PointProgram();
    }
    mostBoxesPerPoint = 0;
    hiddenChunks.release();
    if (records[0])
        glDeleteBuffers(batchCount, records);
    for (unsigned int& r : records)
        r = 0;
    if (solidIndices)
        glDeleteBuffers(1, &solidIndices);
    if (sphereNormals)
        glDeleteBuffers(1, &sphereNormals);
    solidIndices = sphereNormals = 0;
    facingChunks.clear();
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
    std::size_t next[kindCount] = {};
    // A run splits where its primitives change between opaque and translucent, and a run of
    // boxes also where they change between three faces and six.
    auto split = [&](const auto& records, Kind kind, std::size_t count) {
        std::size_t& i = next[int(kind)];
        for (const std::size_t end = i + count; i < end; ++i) {
            const bool facing = kind == Kind::Box && threeFaces[i];
            appendRun(runs, facing ? facingBoxes : batchOf(kind), 1,
                      isTranslucent(records[i].color));
        }
    };
    for (const Run& run : scene.runs()) {
        switch (run.kind) {
        case Kind::Box:
            split(scene.boxes(), run.kind, run.count);
            break;
        case Kind::Grid:
            split(scene.grids(), run.kind, run.count);
            break;
        case Kind::Sphere:
            split(scene.spheres(), run.kind, run.count);
            break;
        case Kind::Line:
            split(scene.lines(), run.kind, run.count);
            break;
        case Kind::Dot:
            split(scene.dots(), run.kind, run.count);
            break;
        case Kind::Mesh:
            split(scene.meshes(), run.kind, run.count);
            break;
        }
    }
    return runs;
}

namespace {

// A batch's records in the order the plan draws them.
template <typename Record>
void fillOrdered(unsigned int name, const std::vector<Record>& records, bool opaqueFirst) {
    if (opaqueFirst)
        fill(name, Tesserin::Gl::opaqueFirst(records));
    else
        fill(name, records);
}

} // namespace

void InstancedBatches::upload(const Tesserin::Scene::Scene& scene) {
    const std::vector<BoxRecord>& boxes = scene.boxes();
    std::vector<BoxRecord> facing, others;
    std::vector<bool> threeFaces(boxes.size());
    // The facing boxes are read from a buffer texture, four texels a box; past the driver's
    // size for one, every box draws its six faces instead.
    GLint maxTexels = 0;
    glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &maxTexels);
    const bool facingFits = boxes.size() <= std::size_t(std::max(maxTexels, 0)) / 4;
    std::size_t facingCount = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        threeFaces[i] = facingFits && showsThreeFaces(boxes[i]);
        facingCount += threeFaces[i] ? 1 : 0;
    }
    // Usually every box faces: the scene's own records are then uploaded as they are, with
    // no copy of them in between (64 bytes a box at the peak).
    if (facingCount == boxes.size()) {
        fill(records[facingBoxes], boxes);
        facingChunks.build(boxes);
    } else {
        facing.reserve(facingCount);
        others.reserve(boxes.size() - facingCount);
        for (std::size_t i = 0; i < boxes.size(); ++i)
            (threeFaces[i] ? facing : others).push_back(boxes[i]);
        fill(records[facingBoxes], facing);
        facingChunks.build(facing);
    }
    if (!boxTexture)
        glGenTextures(1, &boxTexture);
    glBindTexture(GL_TEXTURE_BUFFER, boxTexture);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, records[facingBoxes]);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    facing = std::vector<BoxRecord>();
    // Facing boxes are opaque: their batch is in build order either way.
    SegmentPlan plan = planSegments(batchRuns(scene, threeFaces), batchCount);
    fillOrdered(records[batchOf(Kind::Box)], others, plan.opaqueFirst);
    fillOrdered(records[batchOf(Kind::Grid)], scene.grids(), plan.opaqueFirst);
    fillOrdered(records[batchOf(Kind::Sphere)], scene.spheres(), plan.opaqueFirst);
    fillOrdered(records[batchOf(Kind::Line)], scene.lines(), plan.opaqueFirst);
    fillOrdered(records[batchOf(Kind::Dot)], scene.dots(), plan.opaqueFirst);
    fillOrdered(records[batchOf(Kind::Mesh)], scene.meshes(), plan.opaqueFirst);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    segments = std::move(plan.segments);
    framesUntilTest = 0;
}

namespace {

// The product of projection and modelview, column-major.
Camera::Matrix clipFromWorldOf(const Camera& camera) {
    const Camera::Matrix mv = camera.modelView(), pr = camera.projection();
    Camera::Matrix product{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += pr[std::size_t(k * 4 + row)] * mv[std::size_t(column * 4 + k)];
            product[std::size_t(column * 4 + row)] = sum;
        }
    return product;
}

} // namespace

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
        const Camera::Matrix product = clipFromWorldOf(camera);
        float clipFromWorld[16];
        for (std::size_t i = 0; i < 16; ++i)
            clipFromWorld[i] = float(product[i]);
        glUniformMatrix4fv(program.clipFromWorld, 1, GL_FALSE, clipFromWorld);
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
    if (segment.batch == facingBoxes)
        return drawFacingBoxes(segment);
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

void InstancedBatches::drawFacingBoxes(const DrawSegment& segment) {
    // Only the chunks that reach into the view, the small ones as points, nearest first.
    std::vector<ChunkPart> chunks = facingChunks.visibleChunks(
        {segment.first, segment.count}, frameView, framePoints ? pointPixels : 0,
        std::min(mostBoxesPerPoint, mostBoxesPerPointAsked));
    sortNearestFirst(chunks);
    frameHiddenCount +=
        hiddenChunks.draw(chunks, frameClipFromWorld, frameTestsHidden, frameDrawnBefore,
                          [this](const std::vector<ChunkPart>& shown) { drawChunks(shown); });
    frameChunksQueried += hiddenChunks.chunksQueried();
}

void InstancedBatches::drawChunks(const std::vector<ChunkPart>& chunks) {
    std::vector<RecordRange> faces;
    std::vector<ChunkPart> points;
    for (const ChunkPart& chunk : chunks) {
        if (chunk.points)
            points.push_back(chunk);
        else
            faces.push_back(chunk.range);
    }
    glUseProgram(programs[facingBoxes].shaders.name());
    if (!faces.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, records[facingBoxes]);
        glEnableVertexAttribArray(v0);
        glBindTexture(GL_TEXTURE_BUFFER, boxTexture);
        // The shader numbers a draw's boxes from 0.
        for (const RecordRange& part : faces) {
            glUniform1i(programs[facingBoxes].firstBox, GLint(part.first));
            glVertexAttribPointer(v0, 3, GL_FLOAT, GL_FALSE, sizeof(BoxRecord),
                                  reinterpret_cast<const void*>(part.first * sizeof(BoxRecord)));
            glDrawArrays(GL_POINTS, 0, GLsizei(part.count));
        }
        glBindTexture(GL_TEXTURE_BUFFER, 0);
        resetAttributes();
    }
    if (!points.empty())
        drawBoxPoints(points);
}

void InstancedBatches::PointProgram::setViewport(const std::array<int, 4>& viewport) const {
    glUniform4f(viewportArea, GLfloat(viewport[0]), GLfloat(viewport[1]), GLfloat(viewport[2]),
                GLfloat(viewport[3]));
    GLint buffers = 0, samples = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
    glGetIntegerv(GL_SAMPLES, &samples);
    constexpr int mostSamples = 16; // as the vertex shader holds
    if (buffers == 0 || samples <= 1 || !glIsEnabled(GL_MULTISAMPLE)) {
        // One sample, in the middle of the pixel.
        const GLfloat middle[2] = {0.5f, 0.5f};
        glUniform1i(sampleCount, 1);
        glUniform2fv(samplePosition, 1, middle);
    } else if (samples > mostSamples) {
        glUniform1i(sampleCount, 0);
    } else {
        GLfloat positions[2 * mostSamples];
        for (int i = 0; i < samples; ++i)
            glGetMultisamplefv(GL_SAMPLE_POSITION, GLuint(i), positions + 2 * i);
        glUniform1i(sampleCount, samples);
        glUniform2fv(samplePosition, samples, positions);
    }
}

void InstancedBatches::drawBoxPoints(const std::vector<ChunkPart>& chunks) {
    glBindBuffer(GL_ARRAY_BUFFER, records[facingBoxes]);
    // The shader sizes each point; points are squares, neither smoothed nor rounded. All of
    // this is put back after the draw: the dots drawn later rely on it.
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_POINT_SPRITE);
    glDisable(GL_POINT_SMOOTH);
    // `ranges` of points, `boxes` to a point, with their program. Each box is its record as
    // four vectors, and point n holds the records `boxes` n on: box b's vectors are read
    // from record b on, a stride of `boxes` records.
    auto draw = [&](int boxes, const std::vector<RecordRange>& ranges) {
        if (ranges.empty())
            return;
        glUseProgram(pointProgramOf(boxes).program.shaders.name());
        const GLsizei stride = GLsizei(std::size_t(boxes) * sizeof(BoxRecord));
        for (int attribute = 0; attribute < 4 * boxes; ++attribute) {
            glEnableVertexAttribArray(GLuint(attribute));
            glVertexAttribPointer(GLuint(attribute), 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(std::size_t(attribute) * 16));
        }
        std::vector<GLint> firsts;
        std::vector<GLsizei> counts;
        for (const RecordRange& r : ranges) {
            firsts.push_back(GLint(r.first));
            counts.push_back(GLsizei(r.count));
            framePointsSent += r.count;
        }
        glMultiDrawArrays(GL_POINTS, firsts.data(), counts.data(), GLsizei(ranges.size()));
    };
    // The groups the chunks of each count of boxes to a point make within their runs of
    // neighbours, each count with its own binding. The boxes of the runs before their groups
    // are drawn first and those after them last, with the chunks of a box to a point, so
    // that every run keeps its build order where boxes tie in depth.
    std::vector<RecordRange> heads, tails;
    std::vector<std::pair<int, std::vector<RecordRange>>> groups;
    for (int boxes = 2; boxes <= mostBoxesPerPoint; boxes *= 2) {
        PointDraws draws;
        for (const ChunkPart& chunk : chunks)
            if (chunk.boxesPerPoint == boxes)
                for (const RecordRange& run : facingChunks.neighbourRuns(chunk.range))
                    addPointDraws(run, boxes, draws);
        heads.insert(heads.end(), draws.heads.begin(), draws.heads.end());
        tails.insert(tails.end(), draws.tails.begin(), draws.tails.end());
        groups.emplace_back(boxes, std::move(draws.groups));
    }
    for (const ChunkPart& chunk : chunks) {
        if (chunk.boxesPerPoint <= 1)
            tails.push_back(chunk.range);
        framePointCount += chunk.range.count;
    }
    draw(1, heads);
    for (const auto& [boxes, ranges] : groups)
        draw(boxes, ranges);
    draw(1, tails);
    glEnable(GL_POINT_SMOOTH);
    glDisable(GL_POINT_SPRITE);
    glDisable(GL_PROGRAM_POINT_SIZE);
    resetAttributes();
    glUseProgram(programs[facingBoxes].shaders.name());
}

void InstancedBatches::resetAttributes() {
    // The point programs use up to 16, the others up to unitNormal.
    constexpr int locations = std::max(int(unitNormal) + 1, 4 * BoxChunks::mostBoxesPerPoint);
    for (int location = 0; location < locations; ++location) {
        glVertexAttribDivisor(GLuint(location), 0);
        glDisableVertexAttribArray(GLuint(location));
    }
}

void InstancedBatches::draw(const Camera& camera) {
    const std::array<int, 4> viewport = camera.deviceViewport();
    frameView = {clipFromWorldOf(camera), 0.5 * viewport[2], 0.5 * viewport[3]};
    for (std::size_t i = 0; i < 16; ++i)
        frameClipFromWorld[i] = float(frameView.clipFromWorld[i]);
    framePoints = false;
    framePointCount = 0;
    framePointsSent = 0;
    frameHiddenCount = 0;
    frameChunksQueried = 0;
    frameDrawnBefore = false;
    frameTestsHidden = cullHidden && framesUntilTest == 0;
    if (cullHidden && !frameTestsHidden)
        --framesUntilTest;
    if (mostBoxesPerPoint > 0 && pointPixels > 0) {
        for (const PointProgram& p : pointPrograms) {
            if (!p.program.shaders.isLinked())
                continue;
            glUseProgram(p.program.shaders.name());
            setCamera(p.program, camera);
            p.setViewport(viewport);
        }
        framePoints = true;
    }
    bool cameraSet[batchCount] = {};
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, solidIndices);
    for (const DrawSegment& s : segments) {
        const Program& program = programs[s.batch];
        glUseProgram(program.shaders.name());
        if (!cameraSet[s.batch]) {
            setCamera(program, camera);
            cameraSet[s.batch] = true;
        }
        drawSegment(s);
        frameDrawnBefore = true;
    }
    glUseProgram(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (frameTestsHidden && frameHiddenCount == 0)
        framesUntilTest = framesBetweenFruitlessTests - 1;
}

} // namespace Tesserin::Gl
