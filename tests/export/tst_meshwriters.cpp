// The mesh writers, checked by reading their files back: counts, indices, normals, colours,
// materials, the glTF bounds and buffer layout, and that a failed write leaves nothing.

#include "base/math/Float4x4.h"
#include "export/mesh/BoxInstance.h"
#include "export/mesh/ByteStream.h"
#include "export/mesh/MeshFileWriter.h"

#include "../support/FileSizeLimit.h"
#include "../support/Float3Text.h"
#include "MeshFiles.h"

#include <QBuffer>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Tesserin;
using namespace Tesserin::Export::Mesh;
using Scene::Rgba;

// Runs as a Qt Test program: the slots that write files build a small scene, send it through a
// writer into one temporary folder, and parse the bytes back to compare them with numbers worked
// out by hand. A slot ending in _data supplies rows to the slot of the same name, which runs once
// for each row. The helpers ahead of the class turn the different formats into common forms
// (bounds, corner triangles, material values), so one test can hold several formats to the same
// expectation. The slots share the folder, but each one writes the files it reads, so none depends
// on another having run first.
Q_DECLARE_METATYPE(Tesserin::Export::Mesh::MeshFormat)
Q_DECLARE_METATYPE(Tesserin::Base::Math::Float4x4)

namespace {

// The channels are sRGB. PLY stores them as bytes (0.2 * 255 = 51, or 0x33), while OBJ materials
// and the instance colours of glTF hold them decoded to linear (0.2 becomes 0.0331). The tests
// below expect both forms as literals, so a new colour here means new literals there.
const Rgba opaque{0.2f, 0.4f, 0.6f, 1.0f};
// The alpha below 1 is what sends a shape to the blended primitive in glTF and gives its OBJ
// material a d of 0.5.
const Rgba translucent{1.0f, 0.0f, 0.0f, 0.5f};
const Float3 ex(1, 0, 0), ey(0, 1, 0), ez(0, 0, 1);

// Its sign is what the tests mostly need: above zero, two directions lie less than a right angle
// apart, whatever their lengths. The twisted band test reads it as a cosine instead, which needs
// both vectors at unit length.
float dot(const Float3& a, const Float3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A scene point as a z-up file (PLY and STL by default) holds it.
Float3 zUp(const Float3& p) {
    // This is a quarter turn about x, not a swap of two axes: (0, 1, 0) becomes (0, 0, 1) and (0,
    // 0, 1) becomes (0, -1, 0). Without the minus sign it would mirror the scene, and triangles
    // that wind counter-clockwise would come out clockwise.
    return Float3(p.x, -p.z, p.y);
}

// The base is a corner, not the centre: the edges run from it along +x, +y and +z, so the centre
// lies at base + (0.5, 0.5, 0.5).
Scene::BoxRecord unitBox(const Float3& base, const Rgba& color = opaque) {
    return {base, ex, ey, ez, color};
}

// A box, a translucent box, a line, a grid and a dot, in that build order.
Scene::Scene everyKind() {
    // Tests rely on this order and these kinds. In PLY, vertices 0 to 23 and 24 to 47 are the
    // boxes, 48 and 49 the line, 50 to 73 the grid and 74 the dot. A shape added or moved here
    // shifts those indices and the totals in the PLY, STL and glTF tests.
    Scene::Scene scene;
    scene.addBox(unitBox(Float3()));
    scene.addBox(unitBox(Float3(2, 0, 0), translucent));
    scene.addLine({Float3(0, 3, 0), Float3(1, 3, 0), opaque});
    scene.addGrid(unitBox(Float3(4, 0, 0)));
    scene.addDot({Float3(6, 0.5f, -1), opaque});
    return scene;
}

struct Written {
    bool ok = false;
    QString error;
    MeshExportSummary summary;
};

// Calls the writer's write() with no open() before it, so the tests that go through here also
// require write() to open the destination itself. The error and summary are copied out because the
// writer ends with this call. An empty up axis leaves the choice to the format.
Written write(const Scene::Scene& scene, const QString& path, int sphereDetail = 7,
              std::optional<UpAxis> up = std::nullopt) {
    MeshFileWriter writer(path, {sphereDetail, up});
    Written w;
    w.ok = writer.write(scene);
    w.error = writer.error();
    w.summary = writer.summary();
    return w;
}

// The bounds of every vertex position a file holds.
Scene::Bounds positionBounds(const QString& path) {
    const QByteArray bytes = readBytes(path);
    Scene::Bounds bounds;
    // The branches go by extension, and a name that is none of glb, ply or stl is read as OBJ
    // text, so a .gltf path does not belong here.
    if (path.endsWith(".glb")) {
        const Glb glb = parseGlb(bytes);
        for (const QJsonValue& a : glb.json["accessors"].toArray()) {
            const QJsonObject accessor = a.toObject();
            // Position accessors are told from the others by their min and max. These are the
            // declared bounds, not the vertex data; glbLayout is the test that checks the two
            // against each other.
            if (!accessor.contains("min"))
                continue;
            const QJsonArray min = accessor["min"].toArray(), max = accessor["max"].toArray();
            bounds.include(Float3(min[0].toDouble(), min[1].toDouble(), min[2].toDouble()));
            bounds.include(Float3(max[0].toDouble(), max[1].toDouble(), max[2].toDouble()));
        }
    } else if (path.endsWith(".ply")) {
        const Ply ply = parsePly(bytes);
        // A PLY vertex takes 28 bytes: three floats of position, three of normal, and four colour
        // bytes. The position comes first, so vertex i starts at 28 * i.
        for (qint64 i = 0; i < ply.counts.value("vertex"); ++i)
            bounds.include(float3At(ply.data, 28 * i));
    } else if (path.endsWith(".stl")) {
        for (const StlTriangle& t : parseStl(bytes))
            for (const Float3& v : t.vertices)
                bounds.include(v);
    } else {
        for (const QByteArray& line : bytes.split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            // Comparing the whole first word with "v" keeps the "vn" lines out, which also have
            // four words and would add unit vectors to the bounds.
            if (words.size() == 4 && words[0] == "v")
                bounds.include(Float3(words[1].toFloat(), words[2].toFloat(), words[3].toFloat()));
        }
    }
    return bounds;
}

// The numbers after `tag` in the material `name` of an MTL text.
QList<float> materialValues(const QString& mtl, const QString& name, const QString& tag) {
    // The newline in the search text ends the name, so that color1 does not match color10. An
    // unknown material gives an empty list, which near() then rejects for its size.
    const qsizetype at = mtl.indexOf("newmtl " + name + "\n");
    if (at < 0)
        return {};
    const QStringList lines = mtl.mid(at).split('\n');
    for (const QString& line : lines) {
        QStringList words = line.split(' ');
        // Splitting an empty line still gives one empty word, so takeFirst() has something to take
        // on each line. It also removes the tag, leaving just the numbers in words.
        if (words.takeFirst() == tag) {
            QList<float> values;
            for (const QString& w : words)
                values << w.toFloat();
            return values;
        }
    }
    return {};
}

bool near(const QList<float>& values, const QList<float>& expected) {
    // The sizes are compared first so that a material or tag that was not found, which arrives as
    // an empty list, fails instead of passing with nothing to compare.
    if (values.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < values.size(); ++i)
        if (std::abs(values[i] - expected[i]) > 1e-4f)
            return false;
    return true;
}

// The triangles of an indexed file (glb, PLY, OBJ) with each corner's position and normal,
// in the order the file lists them. A glb's triangle primitives come one after the other; one
// without normals has each triangle's face normal, as a reader draws it.
struct Corner {
    Float3 position, normal;
};
using CornerTriangle = std::array<Corner, 3>;

// Gives three layouts one shape so that tests can compare them corner by corner. For glb it reads
// the first mesh only, so the unit box that instancing places in a second mesh is not in the
// result.
QList<CornerTriangle> indexedTriangles(const QString& path) {
    const QByteArray bytes = readBytes(path);
    QList<CornerTriangle> triangles;
    if (path.endsWith(".glb")) {
        const Glb glb = parseGlb(bytes);
        const QJsonArray accessors = glb.json["accessors"].toArray();
        const QJsonArray views = glb.json["bufferViews"].toArray();
        // Goes from an accessor to its buffer view. Only the view's byteOffset is used afterwards,
        // so the reading holds for files whose accessors start where their views start. A missing
        // byteOffset reads as 0, which is also glTF's default.
        auto viewOf = [&](int accessor) {
            return views[accessors[accessor]["bufferView"].toInt()].toObject();
        };
        for (const QJsonValue& p : glb.json["meshes"][0]["primitives"].toArray()) {
            const QJsonObject primitive = p.toObject();
            // Mode 4 is glTF's code for a triangle list. Lines (1) and points (0) are passed over,
            // as their indices or vertices do not come in threes.
            if (primitive["mode"].toInt() != 4)
                continue;
            const QJsonObject attributes = primitive["attributes"].toObject();
            const bool hasNormals = attributes.contains("NORMAL");
            const QJsonObject vertexView = viewOf(attributes["POSITION"].toInt());
            const qint64 at = vertexView["byteOffset"].toInteger();
            const qint64 stride = vertexView["byteStride"].toInteger();
            const int indexAccessor = primitive["indices"].toInt();
            const qint64 indexAt = viewOf(indexAccessor)["byteOffset"].toInteger();
            auto corner = [&](qint64 i) {
                // Indices are read as 32-bit values, four bytes each. The vertex data is
                // interleaved, so vertex v starts at stride * v, with its normal 12 bytes on,
                // right after the three position floats.
                const auto v = valueAt<std::uint32_t>(glb.bin, indexAt + 4 * i);
                return Corner{float3At(glb.bin, at + stride * v),
                              hasNormals ? float3At(glb.bin, at + stride * v + 12) : Float3()};
            };
            for (qint64 t = 0; t < accessors[indexAccessor]["count"].toInteger() / 3; ++t) {
                CornerTriangle triangle{corner(3 * t), corner(3 * t + 1), corner(3 * t + 2)};
                if (!hasNormals) {
                    // The cross product is left at its own length, twice the triangle's area. That
                    // serves callers that look at the direction only; one that needs a unit normal
                    // has to normalize it.
                    const Float3 n = Float3::cross(triangle[1].position - triangle[0].position,
                                                   triangle[2].position - triangle[0].position);
                    for (Corner& c : triangle)
                        c.normal = n;
                }
                triangles.append(triangle);
            }
        }
    } else if (path.endsWith(".ply")) {
        const Ply ply = parsePly(bytes);
        // The faces follow straight after the vertices. For 75 vertices they start at byte 2100.
        const qint64 faces = 28 * ply.counts.value("vertex");
        auto corner = [&](qint64 f, int k) {
            // A face takes 13 bytes: one count byte, then three 32-bit indices. The + 1 steps over
            // the count, so corner k of face f sits at 13 * f + 1 + 4 * k from the first face.
            const auto v = valueAt<std::uint32_t>(ply.data, faces + 13 * f + 1 + 4 * k);
            return Corner{float3At(ply.data, 28 * v), float3At(ply.data, 28 * v + 12)};
        };
        for (qint64 f = 0; f < ply.counts.value("face"); ++f)
            triangles.append({corner(f, 0), corner(f, 1), corner(f, 2)});
    } else {
        QList<Float3> positions, normals;
        for (const QByteArray& line : bytes.split('\n')) {
            const QList<QByteArray> w = line.split(' ');
            if (w.size() == 4 && (w[0] == "v" || w[0] == "vn"))
                (w[0] == "v" ? positions : normals)
                    << Float3(w[1].toFloat(), w[2].toFloat(), w[3].toFloat());
            if (w.size() == 4 && w[0] == "f") {
                CornerTriangle t;
                for (int k = 0; k < 3; ++k) {
                    // A corner is written as position/texture/normal, so the normal is the third
                    // part even when the middle one is empty. OBJ counts from 1, hence the - 1.
                    // QList::value() returns a default Float3 for an index out of range, so a bad
                    // reference shows up as a wrong corner, not a crash.
                    const QList<QByteArray> refs = w[k + 1].split('/');
                    t[k] = {positions.value(refs[0].toInt() - 1),
                            normals.value(refs[2].toInt() - 1)};
                }
                triangles.append(t);
            }
        }
    }
    return triangles;
}

} // namespace

// All slots share one temporary folder, which Qt removes when the object goes. Rows that use the
// same name overwrite the file of the row before.
class TestMeshWriters : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    void formatFromExtension_data() {
        QTest::addColumn<QString>("name");
        // The format travels as an int so that -1 can stand for an empty optional.
        QTest::addColumn<int>("format"); // -1: not a mesh file
        QTest::newRow("glb") << "a.glb" << int(MeshFormat::Glb);
        QTest::newRow("upper case") << "A.GLTF" << int(MeshFormat::Gltf);
        // The folder's own dot must not be taken for the start of the extension: only what follows
        // the last dot of the file name counts.
        QTest::newRow("ply in a folder") << "out/x.y/b.ply" << int(MeshFormat::Ply);
        QTest::newRow("obj") << "c.obj" << int(MeshFormat::Obj);
        QTest::newRow("stl") << "d.Stl" << int(MeshFormat::Stl);
        QTest::newRow("template output") << "scene.pov" << -1;
        // Here the whole name equals a known extension, but there is no dot, so it is not one.
        QTest::newRow("no extension") << "glb" << -1;
        QTest::newRow("mtl is not a mesh") << "e.mtl" << -1;
    }
    void formatFromExtension() {
        QFETCH(QString, name);
        QFETCH(int, format);
        const std::optional<MeshFormat> found = meshFormatForPath(name);
        QCOMPARE(found ? int(*found) : -1, format);
    }

    void plyHoldsVerticesFacesAndEdges() {
        const Written w = write(everyKind(), path("every.ply"));
        QVERIFY2(w.ok, qPrintable(w.error));
        const Ply ply = parsePly(readBytes(path("every.ply")));
        // Two boxes of 24 vertices, a line and a grid of 2 and 24, a dot.
        QCOMPARE(ply.counts.value("vertex"), 75);
        // Each of the two boxes has six faces of two triangles, giving 24. The 13 edges are the
        // line and the grid's twelve.
        QCOMPARE(ply.counts.value("face"), 24);
        QCOMPARE(ply.counts.value("edge"), 13);
        QCOMPARE(
            ply.properties.mid(0, 10),
            QStringList({"vertex.x", "vertex.y", "vertex.z", "vertex.nx", "vertex.ny", "vertex.nz",
                         "vertex.red", "vertex.green", "vertex.blue", "vertex.alpha"}));
        // The sizes add up to 2100 + 312 + 104 = 2516 bytes: 28 a vertex, 13 a face and 8 an edge
        // (two 32-bit indices). An exact match shows that nothing is padded between or after the
        // elements.
        QCOMPARE(ply.data.size(), 75 * 28 + 24 * 13 + 13 * 8);

        auto vertex = [&](std::uint32_t i) { return float3At(ply.data, 28 * qsizetype(i)); };
        auto normal = [&](std::uint32_t i) { return float3At(ply.data, 28 * qsizetype(i) + 12); };
        auto rgba = [&](std::uint32_t i) { return ply.data.mid(28 * qsizetype(i) + 24, 4); };
        // The colour bytes are the sRGB values scaled by 255, not linear ones: 51, 102 and 153.
        QCOMPARE(rgba(0), QByteArray("\x33\x66\x99\xff"));
        // The length is given because the text holds zero bytes, and QByteArray would otherwise
        // stop at the first. The alpha of 0.5 gives 127.5, which has to round up to 128 (0x80).
        QCOMPARE(rgba(24), QByteArray("\xff\x00\x00\x80", 4));
        // Every face of the first box points out of it and winds counter-clockwise.
        const Float3 centre = zUp(Float3(0.5f, 0.5f, 0.5f));
        for (int f = 0; f < 12; ++f) {
            const qsizetype at = 75 * 28 + 13 * f;
            QCOMPARE(valueAt<std::uint8_t>(ply.data, at), std::uint8_t(3));
            const std::uint32_t a = valueAt<std::uint32_t>(ply.data, at + 1),
                                b = valueAt<std::uint32_t>(ply.data, at + 5),
                                c = valueAt<std::uint32_t>(ply.data, at + 9);
            QVERIFY(a < 24 && b < 24 && c < 24);
            const Float3 n = normal(a);
            // The sum of three corners is three times the triangle's middle, so it is held against
            // three times the box's centre, which saves the division. A positive result means that
            // the normal points away from the centre.
            QVERIFY(dot(n, vertex(a) + vertex(b) + vertex(c) - centre * 3.0f) > 0.0f);
            // The cross product follows the order of the corners, so this ties the winding to the
            // stored normal: swapping two corners of a face would turn the sign.
            QVERIFY(dot(n, Float3::cross(vertex(b) - vertex(a), vertex(c) - vertex(a))) > 0.0f);
        }
        // The line's edge joins its two vertices, which follow the boxes.
        const qsizetype edges = 75 * 28 + 24 * 13;
        // The vertices before the line are the boxes' 2 * 24 = 48, so its ends are 48 and 49.
        QCOMPARE(valueAt<std::uint32_t>(ply.data, edges), 48u);
        QCOMPARE(valueAt<std::uint32_t>(ply.data, edges + 4), 49u);
        QCOMPARE(vertex(49), zUp(Float3(1, 3, 0)));
        QCOMPARE(vertex(74), zUp(Float3(6, 0.5f, -1)));
    }

    void plyDataNeverStartsWithWhiteSpace() {
        // A first coordinate whose first byte is a line feed gets a spare vertex before it.
        float x;
        // On a little-endian machine the low byte 0x0a, a line feed, is stored first. The value is
        // 1 + 10 * 2^-23, about 1.0000012. The turn to z-up leaves x alone, so the byte reaches
        // the file unchanged unless the writer steps in.
        const std::uint32_t bits = 0x3f80000a;
        std::memcpy(&x, &bits, sizeof x);
        Scene::Scene scene;
        scene.addBox(unitBox(Float3(x, 0, 0)));
        QVERIFY(write(scene, path("spare.ply")).ok);
        const Ply ply = parsePly(readBytes(path("spare.ply")));
        // The box's 24 vertices and the spare one.
        QCOMPARE(ply.counts.value("vertex"), 25);
        const char first = ply.data.at(0);
        QVERIFY(first != '\n' && first != ' ' && first != '\t' && first != '\r');
        // The spare vertex has to stay next to the real one so that it does not widen the model's
        // bounds. The tolerance is tight enough that a plain 1.0, off by about 1.2e-6, would fail.
        QVERIFY(std::abs(valueAt<float>(ply.data, 0) - x) < 1e-6f);
        // The faces skip the spare vertex.
        for (int f = 0; f < 12; ++f)
            for (int k = 0; k < 3; ++k) {
                // The face data starts after 25 vertices here. Index 0 is the spare, so the box's
                // corners are 1 to 24; a writer that forgot the shift would give 0 to 23.
                const auto i = valueAt<std::uint32_t>(ply.data, 25 * 28 + 13 * f + 1 + 4 * k);
                QVERIFY(i >= 1 && i <= 24);
            }
    }

    void surfacesFaceOutward_data() {
        QTest::addColumn<bool>("mesh");
        QTest::addColumn<Float3>("flip"); // the placement's scale
        // One negative factor mirrors the shape and reverses its winding, which the writer has to
        // undo. Two negative factors amount to a half turn, so there the winding must be left as
        // it is. A rule that reacts to any minus sign would fail the third row.
        QTest::newRow("box") << false << Float3(1, 1, 1);
        QTest::newRow("mirrored box") << false << Float3(-1, 1, 1);
        QTest::newRow("box mirrored twice") << false << Float3(-1, -1, 1);
        QTest::newRow("mesh") << true << Float3(1, 1, 1);
        QTest::newRow("mirrored mesh") << true << Float3(1, 1, -1);
    }
    void surfacesFaceOutward() {
        QFETCH(bool, mesh);
        QFETCH(Float3, flip);
        const Float3 d1 = ex * flip.x, d2 = ey * flip.y, d3 = ez * flip.z;
        Scene::Scene scene;
        // The mesh record takes a start corner with two edges, then an end corner with two edges.
        // It becomes a band of four sides without caps, hence 4 * 2 = 8 triangles against the
        // box's 12.
        if (mesh)
            scene.addMesh({Float3(), d1, d2, d3, d1, d2, opaque});
        else
            scene.addBox({Float3(), d1, d2, d3, opaque});
        // STL is z-up by default, so the scene's centre is turned the same way before it is
        // compared. The glb part below uses the unturned centre, as glTF is y-up.
        const Float3 centre = zUp((d1 + d2 + d3) * 0.5f);
        QVERIFY(write(scene, path("solid.stl")).ok);
        const QList<StlTriangle> triangles = parseStl(readBytes(path("solid.stl")));
        QCOMPARE(triangles.size(), mesh ? 8 : 12);
        for (const StlTriangle& t : triangles) {
            const Float3 middle = (t.vertices[0] + t.vertices[1] + t.vertices[2]) * (1.0f / 3);
            // Two checks are needed: this one has the stored normal point outward, and the next
            // has the corner order agree with it. Either could be wrong while the other holds.
            QVERIFY(dot(t.normal, middle - centre) > 0.0f);
            const Float3 winding =
                Float3::cross(t.vertices[1] - t.vertices[0], t.vertices[2] - t.vertices[0]);
            QVERIFY(dot(t.normal, winding) > 0.0f);
            QVERIFY(std::abs(t.normal.length() - 1.0f) < 1e-5f);
        }
        // glTF winds its boxes' shared corners (and its bands) outward too.
        QVERIFY(write(scene, path("solid.glb")).ok);
        const QList<CornerTriangle> wound = indexedTriangles(path("solid.glb"));
        QCOMPARE(wound.size(), mesh ? 8 : 12);
        for (const CornerTriangle& t : wound) {
            const Float3 middle = (t[0].position + t[1].position + t[2].position) * (1.0f / 3);
            const Float3 winding =
                Float3::cross(t[1].position - t[0].position, t[2].position - t[0].position);
            QVERIFY(dot(winding, middle - (d1 + d2 + d3) * 0.5f) > 0.0f);
        }
    }

    // Each facet's normal is its own: a twisted band bends between its two halves.
    void stlFacetNormalsFollowTheirCorners_data() {
        QTest::addColumn<float>("twist"); // degrees between the band's start and end
        QTest::newRow("straight band") << 0.0f;
        QTest::newRow("band twisted by 30 degrees") << 30.0f;
        QTest::newRow("band twisted by 60 degrees") << 60.0f;
    }
    void stlFacetNormalsFollowTheirCorners() {
        QFETCH(float, twist);
        // The end turned about the band's axis (through its middle, along z).
        constexpr float degree = 3.14159265f / 180.0f;
        const float a = twist * degree;
        // The end square's edges are ex and ey turned by the angle a. They stay perpendicular and
        // of unit length, so only the twist changes between rows.
        const Float3 e1(std::cos(a), std::sin(a), 0), e2(-std::sin(a), std::cos(a), 0);
        const Float3 middle(0.5f, 0.5f, 1);
        Scene::Scene scene;
        // The end's corner is set back from the middle by half of both edges, which keeps the
        // square centred on the axis at any angle. At 0 degrees this gives (0, 0, 1), a straight
        // band.
        scene.addMesh({Float3(), ex, ey, middle - (e1 + e2) * 0.5f, e1, e2, opaque});
        scene.addBox(unitBox(Float3(3, 0, 0)));
        QVERIFY(write(scene, path("band.stl")).ok);
        const QList<StlTriangle> triangles = parseStl(readBytes(path("band.stl")));
        // STL keeps the build order: the band's 8 facets, then the box's 12. The last loop relies
        // on this by starting at 8.
        QCOMPARE(triangles.size(), 8 + 12);
        for (const StlTriangle& t : triangles) {
            const Float3 own =
                Float3::cross(t.vertices[1] - t.vertices[0], t.vertices[2] - t.vertices[0])
                    .normalized();
            // Both vectors have unit length, so the dot product is the cosine of the angle between
            // them, and half a degree is allowed. One normal shared by both halves of a bent side
            // would fall outside that at the larger twists.
            QVERIFY2(dot(t.normal, own) > std::cos(0.5f * degree),
                     qPrintable(QString("%1 %2 %3 against %4 %5 %6")
                                    .arg(t.normal.x)
                                    .arg(t.normal.y)
                                    .arg(t.normal.z)
                                    .arg(own.x)
                                    .arg(own.y)
                                    .arg(own.z)));
        }
        // A flat face keeps its exact normal.
        for (qsizetype i = 8; i < triangles.size(); ++i)
            for (float c : {triangles[i].normal.x, triangles[i].normal.y, triangles[i].normal.z})
                QVERIFY(c == 0.0f || c == 1.0f || c == -1.0f);
    }

    void stlLeavesOutLinesGridsAndDots() {
        const Written w = write(everyKind(), path("every.stl"));
        QVERIFY(w.ok);
        QCOMPARE(w.summary.triangles, 24u);
        // The warning counts shapes, not what they are drawn with: the grid is one of the three,
        // though it has twelve edges.
        QCOMPARE(w.summary.warnings,
                 QStringList("3 lines, grids and dots were not exported: an STL file holds "
                             "triangles only."));
        const QByteArray bytes = readBytes(path("every.stl"));
        // A file that starts with "solid" is taken by many readers for the text form of STL, so
        // the binary header must not begin with it.
        QVERIFY(!bytes.startsWith("solid"));
        std::uint32_t declared = 0;
        QCOMPARE(parseStl(bytes, &declared).size(), 24);
        QCOMPARE(declared, 24u);
        // Binary STL has an 80-byte header and a 4-byte count, then 50 bytes a triangle: 84 + 1200
        // = 1284.
        QCOMPARE(bytes.size(), 84 + 24 * 50);

        Scene::Scene boxes;
        boxes.addBox(unitBox(Float3()));
        QVERIFY(write(boxes, path("box.stl")).summary.warnings.isEmpty());
    }

    void sphereDetail_data() {
        QTest::addColumn<int>("detail");
        QTest::addColumn<int>("triangles");
        // A sphere of detail d has d triangles around each pole and d - 2 bands of 2 * d between
        // them. For 7 that is 14 + 70 = 84, for 16 it is 32 + 448 = 480. A detail of 1 is raised
        // to 3 and gives 6 + 6 = 12.
        QTest::newRow("the view's") << 7 << 84;
        QTest::newRow("finer") << 16 << 2 * 16 + 2 * 16 * 14;
        QTest::newRow("clamped up") << 1 << 2 * 3 + 2 * 3;
    }
    void sphereDetail() {
        QFETCH(int, detail);
        QFETCH(int, triangles);
        Scene::Scene scene;
        scene.addSphere({Float3(1, 2, 3), 0.5f, opaque});
        for (const char* name : {"sphere.stl", "sphere.ply", "sphere.glb"}) {
            const Written w = write(scene, path(name), detail);
            QVERIFY(w.ok);
            // All three formats must report the same number in the summary. The counts in the STL
            // and PLY files are then checked separately, so a summary that is right over wrong
            // data would still fail.
            QCOMPARE(w.summary.triangles, std::uint64_t(triangles));
        }
        QCOMPARE(parseStl(readBytes(path("sphere.stl"))).size(), triangles);
        QCOMPARE(parsePly(readBytes(path("sphere.ply"))).counts.value("face"), triangles);
    }

    // Each format's readers take their own axis as up; --up overrides it for any format.
    void upAxis_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("up"); // -1: the format's own
        QTest::addColumn<bool>("zUp");
        QTest::newRow("glb") << "up.glb" << -1 << false;
        QTest::newRow("obj") << "up.obj" << -1 << false;
        QTest::newRow("ply") << "up.ply" << -1 << true;
        QTest::newRow("stl") << "up.stl" << -1 << true;
        QTest::newRow("glb, z up") << "up.glb" << int(UpAxis::Z) << true;
        QTest::newRow("obj, z up") << "up.obj" << int(UpAxis::Z) << true;
        QTest::newRow("ply, y up") << "up.ply" << int(UpAxis::Y) << false;
        QTest::newRow("stl, y up") << "up.stl" << int(UpAxis::Y) << false;
    }
    void upAxis() {
        QFETCH(QString, name);
        QFETCH(int, up);
        QFETCH(bool, zUp);
        // A box, a sphere, a line, a grid and a dot, all between (1, 2, 3) and (2, 4, 6).
        Scene::Scene scene;
        // STL keeps just the box and the sphere, so these two have to span the whole range by
        // themselves: the box reaches y = 4 and the sphere z = 6.
        scene.addBox({Float3(1, 2, 3), ex, ey * 2.0f, ez, opaque});
        scene.addSphere({Float3(1.5f, 2.5f, 5.5f), 0.5f, opaque});
        scene.addLine({Float3(1, 2, 3), Float3(2, 4, 3), opaque});
        scene.addGrid({Float3(1, 2, 3), ex, ey, ez, opaque});
        scene.addDot({Float3(2, 2, 6), opaque});
        const std::optional<UpAxis> axis = up < 0 ? std::nullopt : std::optional(UpAxis(up));
        QVERIFY(write(scene, path(name), 7, axis).ok);
        const Scene::Bounds bounds = positionBounds(path(name));
        // The flag hides the helper function of the same name, so the turned bounds are written
        // out. With (x, y, z) going to (x, -z, y), z from 3 to 6 becomes y from -6 to -3: the old
        // maximum gives the new minimum.
        const Float3 min = zUp ? Float3(1, -6, 2) : Float3(1, 2, 3);
        const Float3 max = zUp ? Float3(2, -3, 4) : Float3(2, 4, 6);
        QCOMPARE(bounds.min, min);
        QCOMPARE(bounds.max, max);
        // Axis names are matched without regard to case, and an unknown or empty name gives no
        // axis.
        QVERIFY(upAxisNamed("Z") == UpAxis::Z && upAxisNamed("y") == UpAxis::Y);
        QVERIFY(!upAxisNamed("x") && !upAxisNamed(""));
    }

    // Spheres share their corners in the indexed formats, and draw the same triangles, corner
    // for corner, as the STL that repeats them; boxes keep four corners a face, but in glTF,
    // which draws them flat without normals, share their eight corners (and come first).
    void spheresShareTheirCorners_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("detail");
        for (const char* extension : {"glb", "ply", "obj"})
            for (int detail : {3, 7, 16})
                QTest::newRow(qPrintable(QString("%1, detail %2").arg(extension).arg(detail)))
                    << QString("shared.") + extension << detail;
    }
    void spheresShareTheirCorners() {
        QFETCH(QString, name);
        QFETCH(int, detail);
        Scene::Scene scene;
        scene.addBox(unitBox(Float3()));
        scene.addSphere({Float3(1, 2, 3), 0.5f, opaque});
        scene.addBox(unitBox(Float3(4, 0, 0)));
        scene.addSphere({Float3(-3, 0.25f, 7), 2.0f, opaque});
        // Both files are written y-up. With their own defaults, glb and OBJ would differ from the
        // STL by a quarter turn and the corners could not be compared.
        for (const QString& file : {name, QString("shared.stl")})
            QVERIFY(write(scene, path(file), detail, UpAxis::Y).ok);

        const QList<CornerTriangle> indexed = indexedTriangles(path(name));
        QList<StlTriangle> repeated = parseStl(readBytes(path("shared.stl")));
        if (name.endsWith(".glb")) {
            // The boxes' 2 x 12 triangles first, then the spheres', each in build order.
            const QList<StlTriangle> boxes =
                repeated.mid(0, 12) + repeated.mid(repeated.size() / 2, 12);
            // The second box starts at the middle of the list, since the scene is a box and a
            // sphere twice over: at detail 7 that is 12 + 84 = 96 of 192. It has to be removed
            // before the first box, whose removal moves everything after it 12 places forward.
            repeated.remove(repeated.size() / 2, 12);
            repeated.remove(0, 12);
            repeated = boxes + repeated;
        }
        QCOMPARE(indexed.size(), repeated.size());
        for (qsizetype t = 0; t < indexed.size(); ++t)
            for (int k = 0; k < 3; ++k) {
                QCOMPARE(indexed[t][k].position, repeated[t].vertices[k]);
                // Smooth on a sphere, flat on a box: never against the face.
                QVERIFY(dot(indexed[t][k].normal, repeated[t].normal) > 0.0f);
            }
        // Each box 24 corners (glb: 8), each sphere two poles and its rings.
        const qint64 sphereCorners = 2 * (2 + detail * (detail - 1));
        // In PLY and OBJ a box keeps four corners for each of its six faces, as each face needs
        // its own normal.
        const qint64 corners = 2 * 24 + sphereCorners;
        const QByteArray bytes = readBytes(path(name));
        if (name.endsWith(".ply"))
            QCOMPARE(parsePly(bytes).counts.value("vertex"), corners);
        else if (name.endsWith(".obj"))
            QCOMPARE(bytes.count("\nv "), corners);
        else {
            const QJsonObject json = parseGlb(bytes).json;
            const QJsonArray primitives = json["meshes"][0]["primitives"].toArray();
            // Boxes and spheres are split because one primitive cannot have normals for some of
            // its vertices only. The flat boxes come first, then the smooth spheres.
            QCOMPARE(primitives.size(), 2);
            auto positions = [&](int p) {
                const QJsonObject attributes = primitives[p]["attributes"].toObject();
                return json["accessors"][attributes["POSITION"].toInt()]["count"].toInteger();
            };
            QVERIFY(!primitives[0]["attributes"].toObject().contains("NORMAL"));
            QCOMPARE(positions(0), 2 * 8);
            QVERIFY(primitives[1]["attributes"].toObject().contains("NORMAL"));
            QCOMPARE(positions(1), sphereCorners);
        }
    }

    // A box whose edges are a rotated, scaled unit box becomes an instance that places the
    // unit box on it; sheared, mirrored and flat ones cannot be one.
    void boxInstances_data() {
        using Base::Math::Float4x4;
        QTest::addColumn<Float4x4>("placement");
        QTest::addColumn<bool>("instance");
        // The axis is not of unit length on purpose of the case only in its direction; at 0.7
        // radians the quaternion's w is its largest part, cos(0.35) or about 0.94.
        const Float4x4 turn = Float4x4::rotation(Float3(1, 2, 3), 0.7f);
        QTest::newRow("unit") << Float4x4() << true;
        QTest::newRow("scaled") << Float4x4::scaling(0.5f, 4, 2) << true;
        QTest::newRow("rotated and scaled") << turn * Float4x4::scaling(1, 2, 3) << true;
        // Each of the quaternion's four ways of reading the rotation.
        const char* const axisNames[] = {"x", "y", "z"};
        const Float3 axes[] = {ex, ey, ez};
        // At half a turn w is close to 0, so a quaternion worked out by dividing by w would break
        // down. The largest part is then x, y or z, one for each row.
        for (int i = 0; i < 3; ++i)
            QTest::newRow(qPrintable(QString("half a turn about ") + axisNames[i]))
                << Float4x4::rotation(axes[i], 3.14159265f) * Float4x4::scaling(2, 1, 1) << true;
        // Scaled along an axis that is not one of the edges.
        QTest::newRow("sheared") << Float4x4::scaling(1, 0.5f, 1) * Float4x4::rotation(ez, 0.3f)
                                 << false;
        // The two edges in the xy plane are here only about 0.00056 (as a cosine) off a right
        // angle, so this row sets how strict the perpendicularity test must be.
        QTest::newRow("sheared slightly")
            << Float4x4::scaling(1, 0.999f, 1) * Float4x4::rotation(ez, 0.3f) << false;
        QTest::newRow("mirrored") << Float4x4::scaling(-1, 1, 1) << false;
        QTest::newRow("rotated and mirrored") << turn * Float4x4::scaling(1, 1, -2) << false;
        // An edge of length zero has no direction, so no rotation can be read from it.
        QTest::newRow("flat") << Float4x4::scaling(1, 0, 1) << false;
    }
    void boxInstances() {
        using Base::Math::Float4x4;
        QFETCH(Float4x4, placement);
        QFETCH(bool, instance);
        const Float3 base(1, -2, 3);
        const Float3 o = placement * Float3();
        // Subtracting the image of the origin leaves pure directions, so the edges would stay
        // right for a placement that also moves.
        const Float3 edges[3] = {placement * ex - o, placement * ey - o, placement * ez - o};
        const Scene::BoxRecord box{base, edges[0], edges[1], edges[2], opaque};
        const std::optional<BoxInstance> found = boxInstance(box, UpAxis::Y);
        QCOMPARE(found.has_value(), instance);
        if (!found)
            return;
        QCOMPARE(found->translation, base);
        // The rotation is stored as x, y, z, w, with the scalar part last, as glTF orders it.
        const auto [qx, qy, qz, w] = found->rotation;
        const Float3 q(qx, qy, qz);
        QVERIFY(std::abs(q.length() * q.length() + w * w - 1.0f) < 1e-6f);
        const float scales[3] = {found->scale.x, found->scale.y, found->scale.z};
        for (int i = 0; i < 3; ++i) {
            // The unit edge scaled, then turned by the quaternion, is the box's edge.
            const Float3 v = (i == 0 ? ex : i == 1 ? ey : ez) * scales[i];
            // This turns v by the quaternion without building a matrix: with t = 2 (q x v), the
            // result is v + w t + q x t. It holds for unit quaternions only, which is why the
            // length is checked first.
            const Float3 t = Float3::cross(q, v) * 2.0f;
            const Float3 turned = v + t * w + Float3::cross(q, t);
            // The tolerance grows with the edge, so that long and short edges are held to the same
            // relative precision.
            QVERIFY2((turned - edges[i]).length() < 1e-5f * edges[i].length(),
                     qPrintable(QString("%1 %2 %3").arg(turned.x).arg(turned.y).arg(turned.z)));
        }
    }

    // With instancing, opaque boxes of that form are one unit box placed by the extension;
    // mirrored and translucent boxes and everything else stay plain geometry.
    void gltfInstancing() {
        Scene::Scene scene;
        scene.addBox(unitBox(Float3(1, 2, 3)));
        // The edges send x to +y with length 2 and y to -x, a quarter turn about z with scale (2,
        // 1, 1). Despite the minus sign it is not mirrored: the cross product of the first two
        // edges points along +z, as the third does.
        scene.addBox({Float3(4, 0, 0), ey * 2.0f, -ex, ez, opaque}); // a quarter turn, scaled
        scene.addBox({Float3(), -ex, ey, ez, opaque});               // mirrored
        scene.addBox(unitBox(Float3(), translucent));
        scene.addSphere({Float3(), 1.0f, opaque});
        MeshExportOptions options;
        options.instancing = true;
        MeshFileWriter writer(path("instances.glb"), options);
        QVERIFY(writer.open());
        QVERIFY(writer.write(scene));
        const Glb glb = parseGlb(readBytes(path("instances.glb")));
        QVERIFY(glb.valid);
        const QJsonObject& json = glb.json;
        QCOMPARE(json["extensionsRequired"].toArray(), QJsonArray{"EXT_mesh_gpu_instancing"});
        // Node 0 holds the plain geometry and node 1 the unit box with its instances, so the
        // attributes are read from node 1 and the unit box from mesh 1.
        QCOMPARE(json["nodes"].toArray().size(), 2);
        const QJsonObject attributes =
            json["nodes"][1]["extensions"]["EXT_mesh_gpu_instancing"]["attributes"].toObject();
        // QJsonObject lists its keys sorted, and the underscore comes after the capital letters,
        // so this order says nothing about the order in the file.
        QCOMPARE(attributes.keys(), QStringList({"ROTATION", "SCALE", "TRANSLATION", "_COLOR_0"}));
        const QJsonArray accessors = json["accessors"].toArray();
        const QJsonObject translations = accessors[attributes["TRANSLATION"].toInt()].toObject();
        QCOMPARE(translations["count"].toInt(), 2);
        auto data = [&](const char* name) {
            const int accessor = attributes[name].toInt();
            return json["bufferViews"][accessors[accessor]["bufferView"].toInt()]["byteOffset"]
                .toInteger();
        };
        // Translations and scales are three packed floats each, so the second instance starts 12
        // bytes on.
        QCOMPARE(float3At(glb.bin, data("TRANSLATION")), Float3(1, 2, 3));
        QCOMPARE(float3At(glb.bin, data("TRANSLATION") + 12), Float3(4, 0, 0));
        QCOMPARE(float3At(glb.bin, data("SCALE") + 12), Float3(2, 1, 1));
        // The colour as linear RGB, one after the other (readers take the array as it is).
        QVERIFY(std::abs(valueAt<float>(glb.bin, data("_COLOR_0") + 12 + 8) - 0.31855f) < 1e-4f);
        // The unit box, and the mirrored and the translucent box as plain boxes.
        const QJsonObject unit = json["meshes"][1]["primitives"][0]["attributes"].toObject();
        QCOMPARE(accessors[unit["POSITION"].toInt()]["count"].toInt(), 8);
        // The mirrored and the translucent box give 24 triangles and the sphere 84, in all 108.
        // The sphere count assumes that the options' default detail is 7.
        QCOMPARE(indexedTriangles(path("instances.glb")).size(),
                 2 * 12 + Scene::sphereTriangleCount(7));
    }

    void glbLayout() {
        QVERIFY(write(everyKind(), path("every.glb")).ok);
        const QByteArray bytes = readBytes(path("every.glb"));
        const Glb glb = parseGlb(bytes);
        QVERIFY(glb.valid);
        // The length in the glb header counts the whole file, header and chunks included.
        QCOMPARE(qsizetype(glb.declaredLength), bytes.size());
        const QJsonObject& json = glb.json;
        QCOMPARE(json["asset"].toObject()["version"].toString(), "2.0");
        QCOMPARE(json["buffers"].toArray()[0].toObject()["byteLength"].toInteger(), glb.bin.size());

        const QJsonArray primitives =
            json["meshes"].toArray()[0].toObject()["primitives"].toArray();
        const QJsonArray accessors = json["accessors"].toArray();
        const QJsonArray views = json["bufferViews"].toArray();
        const QJsonArray materials = json["materials"].toArray();
        // Opaque and translucent triangles, lines, points: in that order.
        QStringList modes;
        for (const QJsonValue& p : primitives) {
            const QJsonObject primitive = p.toObject();
            const QJsonObject material = materials[primitive["material"].toInt()].toObject();
            // Puts the mode and the blending into one text, so that a single comparison covers the
            // number of primitives, their kinds and their order.
            modes << QString::number(primitive["mode"].toInt()) +
                         (material["alphaMode"].toString() == "BLEND" ? " blend" : "");

            // The declared bounds are those of the data, exactly.
            const QJsonObject attributes = primitive["attributes"].toObject();
            QVERIFY(attributes.contains("COLOR_0"));
            const QJsonObject position = accessors[attributes["POSITION"].toInt()].toObject();
            const QJsonObject view = views[position["bufferView"].toInt()].toObject();
            Scene::Bounds bounds;
            for (qint64 i = 0; i < position["count"].toInteger(); ++i)
                bounds.include(float3At(glb.bin, view["byteOffset"].toInteger() +
                                                     i * view["byteStride"].toInteger()));
            const QJsonArray min = position["min"].toArray(), max = position["max"].toArray();
            // The bounds have to survive being printed as JSON numbers and read back as floats,
            // with no tolerance: too few digits would put some vertices outside the declared
            // bounds.
            QCOMPARE(Float3(min[0].toDouble(), min[1].toDouble(), min[2].toDouble()), bounds.min);
            QCOMPARE(Float3(max[0].toDouble(), max[1].toDouble(), max[2].toDouble()), bounds.max);
        }
        QCOMPARE(modes, QStringList({"4", "4 blend", "1", "0"}));
        // One box a triangle primitive: 8 shared corners without normals, 36 indices below 8.
        const QJsonObject indices =
            accessors[primitives[1].toObject()["indices"].toInt()].toObject();
        QCOMPARE(indices["count"].toInt(), 36);
        QVERIFY(!primitives[1].toObject()["attributes"].toObject().contains("NORMAL"));
        const QJsonObject indexView = views[indices["bufferView"].toInt()].toObject();
        for (int i = 0; i < 36; ++i)
            QVERIFY(valueAt<std::uint32_t>(glb.bin, indexView["byteOffset"].toInteger() + 4 * i) <
                    8);
        // A line and a grid's twelve edges.
        const QJsonObject lines = primitives[2].toObject()["attributes"].toObject();
        // Each edge has its own two vertices: 2 for the line and 12 * 2 = 24 for the grid.
        QCOMPARE(accessors[lines["POSITION"].toInt()].toObject()["count"].toInt(), 26);
    }

    void gltfEmbedsTheGlbBuffer() {
        QVERIFY(write(everyKind(), path("every.glb")).ok);
        QVERIFY(write(everyKind(), path("every.gltf")).ok);
        const Glb glb = parseGlb(readBytes(path("every.glb")));
        QJsonObject gltf = QJsonDocument::fromJson(readBytes(path("every.gltf"))).object();
        QJsonArray buffers = gltf["buffers"].toArray();
        QJsonObject buffer = buffers[0].toObject();
        // take() removes the uri as it returns it. That leaves the buffer entry as the glb has it,
        // with no uri because its data lies in the binary chunk, and the two documents can be
        // compared whole.
        const QString uri = buffer.take("uri").toString();
        const QString prefix = "data:application/octet-stream;base64,";
        QVERIFY(uri.startsWith(prefix));
        QCOMPARE(QByteArray::fromBase64(uri.mid(prefix.size()).toLatin1()), glb.bin);
        // Qt's JSON arrays and objects are values, so the changed buffer has to go back into its
        // array, and the array back into the document.
        buffers[0] = buffer;
        gltf["buffers"] = buffers;
        QCOMPARE(gltf, glb.json);
    }

    void objMaterialsAndElements() {
        Scene::Scene scene;
        // Built interleaved, as a script that draws a line beside each box does.
        scene.addBox(unitBox(Float3()));
        scene.addGrid(unitBox(Float3(6, 0, 0), translucent));
        scene.addBox(unitBox(Float3(2, 0, 0), translucent));
        scene.addDot({Float3(), opaque});
        scene.addLine({Float3(), Float3(1, 1, 1), opaque});
        scene.addBox(unitBox(Float3(4, 0, 0)));
        QVERIFY(write(scene, path("scene.obj")).ok);
        const QList<QByteArray> lines = readBytes(path("scene.obj")).split('\n');
        QMap<QByteArray, int> tags;
        QStringList used;
        QStringList objects;
        QMap<QString, QSet<QByteArray>> elementsOf; // what each object holds
        int vertices = 0;
        for (const QByteArray& line : lines) {
            const QList<QByteArray> words = line.split(' ');
            // An empty line still splits into one empty word, so words[0] exists for each line.
            ++tags[words[0]];
            if (words[0] == "o")
                objects << QString::fromLatin1(words[1]);
            if ((words[0] == "f" || words[0] == "l" || words[0] == "p") && !objects.isEmpty())
                elementsOf[objects.last()] << words[0];
            if (words[0] == "v")
                ++vertices;
            if (words[0] == "usemtl")
                used << QString::fromLatin1(words[1]);
            if (words[0] == "f" || words[0] == "l" || words[0] == "p")
                for (qsizetype i = 1; i < words.size(); ++i) {
                    const int index = words[i].split('/')[0].toInt();
                    // Checked against the vertices seen so far, not the total, so a vertex has to
                    // be listed before the element that uses it. Indices start at 1.
                    QVERIFY(index >= 1 && index <= vertices);
                }
        }
        QCOMPARE(lines.first(), "# Tesserin export");
        QVERIFY(lines.contains("mtllib scene.mtl"));
        QCOMPARE(tags["f"], 36);
        // Each of the three boxes needs six normals, one a face, shared by its triangles.
        QCOMPARE(tags["vn"], 18);
        QCOMPARE(tags["l"], 13);
        QCOMPARE(tags["p"], 1);
        QCOMPARE(vertices, 72 + 8 + 2 + 1);
        // Faces, lines and points each in one object of their own, which names its material
        // again; a material switch at every change of colour; one material per colour.
        QCOMPARE(objects, QStringList({"Tesserin_surfaces", "Tesserin_lines", "Tesserin_points"}));
        QCOMPARE(elementsOf["Tesserin_surfaces"], QSet<QByteArray>({"f"}));
        QCOMPARE(elementsOf["Tesserin_lines"], QSet<QByteArray>({"l"}));
        QCOMPARE(elementsOf["Tesserin_points"], QSet<QByteArray>({"p"}));
        // The surfaces come first (opaque, translucent, opaque box), then the lines (translucent
        // grid, opaque line), then the dot. The dot repeats color1 although the line before it
        // used it, because each object names its material again.
        QCOMPARE(used, QStringList({"color1", "color2", "color1", "color2", "color1", "color1"}));
        const QString mtl = QString::fromLatin1(readBytes(path("scene.mtl")));
        QCOMPARE(mtl.count("newmtl "), 2);
        // Linear values: the sRGB 0.2, 0.4 and 0.6 decoded; alpha as it is.
        for (const char* tag : {"Ka", "Kd"}) {
            QVERIFY(near(materialValues(mtl, "color1", tag), {0.03310f, 0.13287f, 0.31855f}));
            QVERIFY(near(materialValues(mtl, "color2", tag), {1, 0, 0}));
        }
        QCOMPARE(materialValues(mtl, "color2", "d"), QList<float>{0.5f});
        QVERIFY(mtl.contains("\n# Ka and Kd are linear RGB"));
    }

    // Material values lie from 0 to 1, as glTF and PLY clamp them; colours that clamp alike
    // share a material.
    void objClampsColoursPastOne() {
        Scene::Scene scene;
        scene.addBox(unitBox(Float3(), Rgba{1.5f, 0.75f, -0.25f, 1.0f}));
        scene.addBox(unitBox(Float3(2, 0, 0), Rgba{3.0f, 0.75f, 0.0f, 2.0f}));
        QVERIFY(write(scene, path("bright.obj")).ok);
        const QString mtl = QString::fromLatin1(readBytes(path("bright.mtl")));
        QCOMPARE(mtl.count("newmtl "), 1);
        // Both colours clamp to (1, 0.75, 0) with alpha 1, so they need a single material. The
        // 0.75 is decoded from sRGB to 0.52252.
        QVERIFY2(near(materialValues(mtl, "color1", "Kd"), {1, 0.52252f, 0}), qPrintable(mtl));
        QCOMPARE(materialValues(mtl, "color1", "d"), QList<float>{1});
    }

    // One write larger than the stream's buffer, raw and as base64.
    void byteStreamTakesWritesOfAnySize_data() {
        QTest::addColumn<bool>("base64");
        QTest::newRow("raw") << false;
        QTest::newRow("base64") << true;
    }
    void byteStreamTakesWritesOfAnySize() {
        QFETCH(bool, base64);
        // The size leaves one byte over after division by 3, so the base64 text must end in
        // padding.
        QByteArray data(3 * 1024 * 1024 + 7, Qt::Uninitialized);
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = char(i * 7 + i / 251);
        QByteArray written;
        QBuffer device(&written);
        QVERIFY(device.open(QIODevice::WriteOnly));
        ByteStream out(device, base64 ? ByteStream::Encoding::Base64 : ByteStream::Encoding::Raw);
        // Five bytes are not a whole number of base64 groups: two are left over and have to be
        // joined with the first byte of the next write. The large write also starts on a buffer
        // that is already partly filled.
        out.write(data.constData(), 5);
        out.write(data.constData() + 5, std::size_t(data.size() - 5));
        // The stream may still hold bytes, and in base64 an unfinished group, so the output is
        // complete only after finish().
        QVERIFY(out.finish());
        QCOMPARE(written.size(), base64 ? data.toBase64().size() : data.size());
        QVERIFY(written == (base64 ? data.toBase64() : data));
    }

    void emptySceneGivesEmptyFiles_data() {
        QTest::addColumn<QString>("name");
        for (const QString& extension : meshExtensions())
            QTest::newRow(qPrintable(extension)) << "empty." + extension;
    }
    void emptySceneGivesEmptyFiles() {
        QFETCH(QString, name);
        const Written w = write(Scene::Scene(), path(name));
        QVERIFY2(w.ok, qPrintable(w.error));
        QVERIFY(w.summary.warnings.isEmpty());
        const QByteArray bytes = readBytes(path(name));
        if (name.endsWith(".glb")) {
            const Glb glb = parseGlb(bytes);
            QVERIFY(glb.valid);
            // glTF does not allow an empty buffer list or a buffer of zero bytes, so the key has
            // to be left out.
            QVERIFY(!glb.json.contains("buffers"));
            QCOMPARE(qsizetype(glb.declaredLength), bytes.size());
        } else if (name.endsWith(".stl")) {
            // The 80-byte header and a triangle count of 0.
            QCOMPARE(bytes.size(), 84);
        } else if (name.endsWith(".ply")) {
            // The default of -1 tells a header that declares 0 vertices from one without a vertex
            // element.
            QCOMPARE(parsePly(bytes).counts.value("vertex", -1), 0);
        }
    }

    void failedWriteLeavesNothing_data() {
        QTest::addColumn<QString>("name");
        for (const QString& extension : meshExtensions())
            QTest::newRow(qPrintable(extension)) << "kept." + extension;
    }
    void failedWriteLeavesNothing() {
        // A file too large for the process's limit: the earlier file stays as it was.
        QFETCH(QString, name);
        Scene::Scene scene;
        // Enough to pass the limit by far: as STL, 20000 boxes take 20000 * 12 * 50 = 12 million
        // bytes against 65536.
        for (int i = 0; i < 20000; ++i)
            scene.addBox(unitBox(Float3(float(i), 0, 0)));
        // Each row starts with a fresh folder, as the file count at the end would otherwise
        // include what the row before left. On the first row there is nothing to remove, so the
        // result is not checked.
        QDir(path("limited")).removeRecursively();
        QVERIFY(QDir(dir.path()).mkdir("limited"));
        const QString target = path("limited/" + name);
        // For the OBJ row this is the material file that the export would replace, so both files
        // must survive together. In the other rows it is a bystander that must not be touched.
        const QString companion = path("limited/kept.mtl");
        for (const QString& file : {target, companion}) {
            QFile old(file);
            QVERIFY(old.open(QFile::WriteOnly) && old.write("old") == 3);
        }
        Written w;
        {
            // The limit holds for the process, so the block ends it before the checks run. The
            // result is declared outside for that reason.
            FileSizeLimit limit(64 * 1024);
            w = write(scene, target);
        }
        QVERIFY(!w.ok);
        QVERIFY(!w.error.isEmpty());
        QCOMPARE(readBytes(target), "old");
        QCOMPARE(readBytes(companion), "old");
        // Only the two old files may be there; a third would be a temporary file left behind by
        // the failed write.
        QCOMPARE(QDir(path("limited")).entryList(QDir::Files).size(), 2);
    }

    void unwritableDestination_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing folder") << "missing/out.glb";
        QTest::newRow("a folder") << "folder.ply";
        QTest::newRow("not a mesh name") << "out.txt";
    }
    void unwritableDestination() {
        QFETCH(QString, name);
        // The folder exists already from the second row on, so mkdir() then fails, which does no
        // harm.
        QDir(dir.path()).mkdir("folder.ply");
        MeshFileWriter writer(path(name));
        QVERIFY(!writer.open());
        QVERIFY(!writer.error().isEmpty());
        // Calling write() after a failed open() must fail as well, and not try something else.
        QVERIFY(!writer.write(everyKind()));
        // Asks for a file and not for mere existence, as folder.ply does exist, as a folder.
        QVERIFY(!QFileInfo(path(name)).isFile());
    }
};

// Runs the tests without creating an application object, so they and the writers must do without
// an event loop.
QTEST_APPLESS_MAIN(TestMeshWriters)
#include "tst_meshwriters.moc"
