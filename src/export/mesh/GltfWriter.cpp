// glTF 2.0, as one binary .glb or as a .gltf whose buffer is embedded as a base64 data URI,
// so that either is one self-contained file. The geometry is grouped into up to eight
// primitives of one mesh: boxes, other surfaces, lines and points, each opaque or translucent
// (alpha below 1, drawn with alphaMode BLEND). Boxes share their eight corners and carry no
// normals: a glTF reader must shade a primitive without normals flat, which is what a box
// needs, at less than a third of the size of four corners a face with their normals. With
// instancing, opaque boxes that are a unit box scaled, rotated and moved are instead one unit
// box drawn at each placement (EXT_mesh_gpu_instancing), each with its colour. The JSON needs
// every accessor's count and the positions' bounds before the data, so a first pass over the scene
// measures each group and a second streams the groups one after the other.

#include "BoxInstance.h"
#include "ByteStream.h"
#include "FormatWriters.h"
#include "SceneSurfaces.h"
#include "VertexWriter.h"
#include "base/colour/ColorUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace Tesserin::Export::Mesh {

namespace {

enum class Topology { Boxes, Triangles, Lines, Points };
constexpr int topologyCount = 4;

// The program and its version, as tesserin-cli --version shows them.
constexpr char generator[] = "Tesserin " TESSERIN_VERSION;

// glTF's codes.
constexpr int modePoints = 0, modeLines = 1, modeTriangles = 4;
constexpr int typeUnsignedShort = 5123, typeUnsignedInt = 5125, typeFloat = 5126;
constexpr int targetArrayBuffer = 34962, targetElementArrayBuffer = 34963;

// Position, normal (triangles only) and colour as four normalized 16-bit values; a box's
// corners carry their position and the colour as four normalized bytes.
constexpr std::uint32_t surfaceStride = 12 + 12 + 8;
constexpr std::uint32_t plainStride = 12 + 8;
constexpr std::uint32_t boxStride = 12 + 4;
constexpr int typeUnsignedByte = 5121;

// An instance: translation, rotation (quaternion), scale, linear RGB colour, all floats, each
// in an array of its own (some readers take the colour's array as it is, without a stride).
enum class InstanceAttribute { Translation, Rotation, Scale, Colour };
constexpr std::uint32_t instanceAttributeBytes[4] = {12, 16, 12, 12};
constexpr std::uint32_t instanceStride = 12 + 16 + 12 + 12;
// The unit box the instances draw: its eight corners and 36 16-bit indices.
constexpr std::uint64_t unitBoxBytes = 8 * 12 + 36 * 2;
constexpr char instancingExtension[] = "EXT_mesh_gpu_instancing";

Topology topologyOf(Kind kind) {
    if (kind == Kind::Box)
        return Topology::Boxes;
    if (surfaceKinds & maskOf(kind))
        return Topology::Triangles;
    return kind == Kind::Dot ? Topology::Points : Topology::Lines;
}

// Both passes sort primitives by this one test. If they disagreed, the counts and offsets in the
// JSON would no longer fit the streamed data. An alpha of exactly 1 or more is opaque.
bool isTranslucent(const Rgba& color) {
    return color[3] < 1.0f;
}

// glTF colours are linear; the scene's are the sRGB values the window shows.
using Base::ColorUtils::linearFromSrgb;

struct Color16 {
    std::uint16_t rgba[4];
};

struct Color8 {
    std::uint8_t rgba[4];
};

template <typename Color> Color vertexColor(const Rgba& c) {
    using Unit = std::remove_reference_t<decltype(Color().rgba[0])>;
    constexpr float top = float(std::numeric_limits<Unit>::max());
    auto unorm = [](float v) { return Unit(std::lround(v * top)); };
    return {{unorm(linearFromSrgb(c[0])), unorm(linearFromSrgb(c[1])), unorm(linearFromSrgb(c[2])),
             unorm(std::clamp(c[3], 0.0f, 1.0f))}};
}

// One primitive of the output: its vertices and indices and where they sit in the buffer.
struct Group {
    Topology topology = Topology::Triangles;
    bool translucent = false;
    std::uint64_t vertices = 0;
    std::uint64_t indices = 0; // triangles only
    Scene::Bounds bounds;
    bool finite = true;
    bool instancing = false; // boxes: leave out those drawn as instances
    // With instancing, which boxes are drawn as instances, by their index in the scene:
    // decided once in the measuring pass and read by the writing passes.
    const std::vector<bool>* instanced = nullptr;
    // Both offsets count bytes from the start of the whole buffer. They stay 0 until writeGltf
    // lays out the groups between the two passes.
    std::uint64_t vertexOffset = 0;
    std::uint64_t indexOffset = 0;

    std::uint32_t stride() const {
        switch (topology) {
        case Topology::Boxes:
            return boxStride;
        case Topology::Triangles:
            return surfaceStride;
        default:
            return plainStride;
        }
    }
    bool hasIndices() const {
        return topology == Topology::Boxes || topology == Topology::Triangles;
    }
    std::uint64_t vertexBytes() const { return vertices * stride(); }
    std::uint64_t indexBytes() const { return indices * 4; }
};

// Opaque and translucent groups of a topology are neighbours: translucent lines get 2 * 1 + 1 = 3,
// and the slots run from 0 to 5.
int groupOf(Topology topology, bool translucent) {
    return 2 * int(topology) + (translucent ? 1 : 0);
}

// Whether an instancing export draws this box as an instance of the unit box. Translucent
// boxes stay plain geometry: readers take an instance's colour without its alpha. The file's
// axes only permute the edges, so they do not change the answer.
bool drawnAsInstance(const Scene::BoxRecord& box) {
    return !isTranslucent(box.color) && boxInstance(box, UpAxis::Y).has_value();
}

// The first pass: counts and bounds of each group's vertices.
struct MeasureSink {
    Group& group;

    void include(const Float3& p) {
        group.finite = group.finite && p.isFinite();
        group.bounds.include(p);
        ++group.vertices;
    }
    void quad(const Quad& q) {
        for (const Float3& v : q.vertices)
            include(v);
        group.indices += 6;
    }
    void triangle(const Triangle& t) {
        for (const Float3& v : t.vertices)
            include(v);
        group.indices += 3;
    }
    void shared(const SharedSurface& s) {
        for (std::size_t i = 0; i < s.vertexCount(); ++i)
            include(s.position(i));
        group.indices += 3 * s.corners.triangles.size();
    }
    void segment(const Segment& s) {
        include(s.from);
        include(s.to);
    }
    void point(const Float3& p) { include(p); }
    void box(const SharedBox& b) {
        for (const Float3& v : b.corners)
            include(v);
        group.indices += 3 * b.triangles.size();
    }
};

// The primitives whose colour puts them in `group`, in build order.
template <typename Visit>
void forEachInGroup(const Scene::Scene& scene, const Group& group, Visit&& visit) {
    const KindMask kinds = group.topology == Topology::Boxes ? maskOf(Kind::Box)
                           : group.topology == Topology::Triangles
                               ? surfaceKinds & ~maskOf(Kind::Box)
                           : group.topology == Topology::Lines ? segmentKinds
                                                               : pointKinds;
    forEachPrimitive(scene, kinds, [&](Kind kind, std::size_t index) {
        if (isTranslucent(colorOf(scene, kind, index)) != group.translucent)
            return;
        if (group.instancing && (*group.instanced)[index])
            return;
        visit(kind, index);
    });
}

// The second pass: one group's interleaved vertices, then its triangles' indices.
void writeVertices(ByteStream& out, const Scene::Scene& scene, const Group& group,
                   Emission& emission) {
    if (group.topology == Topology::Boxes) {
        forEachInGroup(scene, group, [&](Kind, std::size_t index) {
            const Scene::BoxRecord& box = scene.boxes()[index];
            const Color8 color = vertexColor<Color8>(box.color);
            for (const Float3& corner : sharedBox(box, emission.up).corners) {
                out.putFloat3(corner);
                out.put(color);
            }
        });
        return;
    }
    VertexWriter<Color16> sink{out};
    forEachInGroup(scene, group, [&](Kind kind, std::size_t index) {
        sink.color = vertexColor<Color16>(colorOf(scene, kind, index));
        emitPrimitive(scene, kind, index, emission, sink);
    });
}

struct IndexWriter {
    ByteStream& out;
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const std::uint32_t three[3] = {a, b, c};
        out.put(three);
    }
    // Edges need no indices, as writeIndices is called for triangle groups only.
    void edge(std::uint32_t, std::uint32_t) {}
};

void writeIndices(ByteStream& out, const Scene::Scene& scene, const Group& group,
                  Emission& emission) {
    IndexWriter indices{out};
    if (group.topology == Topology::Boxes) {
        std::uint32_t next = 0;
        forEachInGroup(scene, group, [&](Kind, std::size_t index) {
            const SharedBox box = sharedBox(scene.boxes()[index], emission.up);
            for (const auto& t : box.triangles)
                indices.triangle(next + t[0], next + t[1], next + t[2]);
            next += std::uint32_t(box.corners.size());
        });
        return;
    }
    VertexNumbering<IndexWriter> numbering{indices};
    forEachInGroup(scene, group, [&](Kind kind, std::size_t index) {
        emitSurface(scene, kind, index, emission, numbering);
    });
}

// The boxes drawn as instances: the unit box, then each placement and colour.
struct Instances {
    std::uint64_t count = 0;
    std::uint64_t offset = 0;
    std::vector<bool> drawn; // by box index, with instancing
};

void writeInstances(ByteStream& out, const Scene::Scene& scene, const Instances& instances,
                    const Emission& emission) {
    for (unsigned i = 0; i < 8; ++i)
        out.putFloat3(Float3(i & 1 ? 1.0f : 0.0f, i & 2 ? 1.0f : 0.0f, i & 4 ? 1.0f : 0.0f));
    for (const auto& t :
         sharedBox(Scene::BoxRecord{{}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {}}, UpAxis::Y).triangles)
        for (std::uint32_t corner : t)
            out.put(std::uint16_t(corner));
    for (int a = 0; a < 4; ++a)
        for (std::size_t index = 0; index < scene.boxes().size(); ++index) {
            if (!instances.drawn[index])
                continue;
            const Scene::BoxRecord& box = scene.boxes()[index];
            const BoxInstance instance = *boxInstance(box, emission.up);
            switch (InstanceAttribute(a)) {
            case InstanceAttribute::Translation:
                out.putFloat3(instance.translation);
                break;
            case InstanceAttribute::Rotation:
                out.put(instance.rotation);
                break;
            case InstanceAttribute::Scale:
                out.putFloat3(instance.scale);
                break;
            case InstanceAttribute::Colour:
                out.putFloat3(Float3(linearFromSrgb(box.color[0]), linearFromSrgb(box.color[1]),
                                     linearFromSrgb(box.color[2])));
                break;
            }
        }
}

void writeBuffer(ByteStream& out, const Scene::Scene& scene,
                 const Group (&groups)[2 * topologyCount], const Instances& instances,
                 Emission& emission) {
    for (const Group& g : groups) {
        if (g.vertices == 0)
            continue;
        writeVertices(out, scene, g, emission);
        if (g.hasIndices())
            writeIndices(out, scene, g, emission);
    }
    if (instances.count > 0)
        writeInstances(out, scene, instances, emission);
}

QJsonArray vector3(const Float3& v) {
    // The floats' exact values, so that the bounds match the data bit for bit.
    return QJsonArray{double(v.x), double(v.y), double(v.z)};
}

class JsonBuilder {
public:
    // A buffer view and returns its index; target 0 leaves it out.
    int view(std::uint64_t offset, std::uint64_t length, int target, std::uint32_t stride = 0) {
        QJsonObject v{
            {"buffer", 0}, {"byteOffset", double(offset)}, {"byteLength", double(length)}};
        if (target)
            v["target"] = target;
        if (stride)
            v["byteStride"] = int(stride);
        views.append(v);
        return int(views.size()) - 1;
    }
    int accessor(int view, int offset, int componentType, bool normalized, std::uint64_t count,
                 const char* type, const Scene::Bounds* bounds = nullptr) {
        QJsonObject a{{"bufferView", view},
                      {"byteOffset", offset},
                      {"componentType", componentType},
                      {"count", double(count)},
                      {"type", type}};
        if (normalized)
            a["normalized"] = true;
        if (bounds) {
            a["min"] = vector3(bounds->min);
            a["max"] = vector3(bounds->max);
        }
        accessors.append(a);
        return int(accessors.size()) - 1;
    }
    int material(Topology topology, bool translucent) {
        // Boxes share the other surfaces' materials, points the lines'.
        const bool surface = topology == Topology::Boxes || topology == Topology::Triangles;
        if (surface)
            topology = Topology::Triangles;
        const int key = groupOf(surface ? topology : Topology::Lines, translucent);
        if (materialIndex[key] >= 0)
            return materialIndex[key];
        QJsonObject m{{"name", QString(topology == Topology::Triangles ? "surface" : "unlit") +
                                   (translucent ? " translucent" : " opaque")},
                      {"pbrMetallicRoughness",
                       QJsonObject{{"metallicFactor", 0.0}, {"roughnessFactor", 0.6}}},
                      {"doubleSided", true}};
        if (translucent)
            m["alphaMode"] = "BLEND";
        if (topology != Topology::Triangles) {
            // Lines and dots are unlit in the window.
            m["extensions"] = QJsonObject{{"KHR_materials_unlit", QJsonObject()}};
            usesUnlit = true;
        }
        materials.append(m);
        materialIndex[key] = int(materials.size()) - 1;
        return materialIndex[key];
    }
    void primitive(const Group& g) {
        const int vertexView = view(g.vertexOffset, g.vertexBytes(), targetArrayBuffer, g.stride());
        QJsonObject attributes{
            {"POSITION", accessor(vertexView, 0, typeFloat, false, g.vertices, "VEC3", &g.bounds)}};
        if (g.topology == Topology::Boxes) {
            attributes["COLOR_0"] =
                accessor(vertexView, 12, typeUnsignedByte, true, g.vertices, "VEC4");
        } else if (g.topology == Topology::Triangles) {
            attributes["NORMAL"] = accessor(vertexView, 12, typeFloat, false, g.vertices, "VEC3");
            attributes["COLOR_0"] =
                accessor(vertexView, 24, typeUnsignedShort, true, g.vertices, "VEC4");
        } else {
            attributes["COLOR_0"] =
                accessor(vertexView, 12, typeUnsignedShort, true, g.vertices, "VEC4");
        }
        QJsonObject p{{"attributes", attributes},
                      {"material", material(g.topology, g.translucent)}};
        switch (g.topology) {
        case Topology::Boxes:
        case Topology::Triangles: {
            const int indexView = view(g.indexOffset, g.indexBytes(), targetElementArrayBuffer);
            p["indices"] = accessor(indexView, 0, typeUnsignedInt, false, g.indices, "SCALAR");
            p["mode"] = modeTriangles;
            break;
        }
        case Topology::Lines:
            p["mode"] = modeLines;
            break;
        case Topology::Points:
            p["mode"] = modePoints;
            break;
        }
        primitives.append(p);
    }

    // The unit box and a node that draws it at every instance's placement.
    void instances(const Instances& boxes) {
        const Scene::Bounds unit{Float3(0, 0, 0), Float3(1, 1, 1), false};
        const int corners = accessor(view(boxes.offset, 8 * 12, targetArrayBuffer), 0, typeFloat,
                                     false, 8, "VEC3", &unit);
        const int indices = accessor(view(boxes.offset + 8 * 12, 36 * 2, targetElementArrayBuffer),
                                     0, typeUnsignedShort, false, 36, "SCALAR");
        std::uint64_t at = boxes.offset + unitBoxBytes;
        auto attribute = [&](InstanceAttribute a, const char* type) {
            const std::uint64_t bytes = boxes.count * instanceAttributeBytes[int(a)];
            const int index = accessor(view(at, bytes, 0), 0, typeFloat, false, boxes.count, type);
            at += bytes;
            return index;
        };
        // In the order writeInstances writes them.
        const int translation = attribute(InstanceAttribute::Translation, "VEC3");
        const int rotation = attribute(InstanceAttribute::Rotation, "VEC4");
        const int scale = attribute(InstanceAttribute::Scale, "VEC3");
        const int colour = attribute(InstanceAttribute::Colour, "VEC3");
        const QJsonObject attributes{{"TRANSLATION", translation},
                                     {"ROTATION", rotation},
                                     {"SCALE", scale},
                                     {"_COLOR_0", colour}};
        instanceMesh =
            QJsonObject{{"name", "Tesserin unit box"},
                        {"primitives",
                         QJsonArray{QJsonObject{{"attributes", QJsonObject{{"POSITION", corners}}},
                                                {"indices", indices},
                                                {"mode", modeTriangles},
                                                {"material", material(Topology::Boxes, false)}}}}};
        instanceAttributes = attributes;
    }

    // The whole document; `bufferUri` null for a .glb's own binary chunk.
    QByteArray document(std::uint64_t bufferLength, const QString* bufferUri) const {
        QJsonObject root{{"asset", QJsonObject{{"version", "2.0"}, {"generator", generator}}},
                         {"scene", 0}};
        if (primitives.isEmpty() && instanceMesh.isEmpty()) {
            root["scenes"] = QJsonArray{QJsonObject()};
            return QJsonDocument(root).toJson(QJsonDocument::Compact);
        }
        QJsonArray nodes, meshes;
        if (!primitives.isEmpty()) {
            nodes.append(QJsonObject{{"name", "Tesserin"}, {"mesh", int(meshes.size())}});
            meshes.append(QJsonObject{{"primitives", primitives}});
        }
        if (!instanceMesh.isEmpty()) {
            nodes.append(QJsonObject{
                {"name", "Tesserin boxes"},
                {"mesh", int(meshes.size())},
                {"extensions", QJsonObject{{instancingExtension,
                                            QJsonObject{{"attributes", instanceAttributes}}}}}});
            meshes.append(instanceMesh);
        }
        QJsonArray sceneNodes;
        for (int i = 0; i < nodes.size(); ++i)
            sceneNodes.append(i);
        root["scenes"] = QJsonArray{QJsonObject{{"nodes", sceneNodes}}};
        root["nodes"] = nodes;
        root["meshes"] = meshes;
        root["materials"] = materials;
        root["accessors"] = accessors;
        root["bufferViews"] = views;
        QJsonObject buffer{{"byteLength", double(bufferLength)}};
        if (bufferUri)
            buffer["uri"] = *bufferUri;
        root["buffers"] = QJsonArray{buffer};
        QJsonArray used;
        if (usesUnlit)
            used.append("KHR_materials_unlit");
        if (!instanceMesh.isEmpty()) {
            // The instances are the boxes: a reader that cannot place them would show one.
            used.append(instancingExtension);
            root["extensionsRequired"] = QJsonArray{instancingExtension};
        }
        if (!used.isEmpty())
            root["extensionsUsed"] = used;
        return QJsonDocument(root).toJson(QJsonDocument::Compact);
    }

private:
    QJsonArray views, accessors, materials, primitives;
    QJsonObject instanceMesh, instanceAttributes;
    int materialIndex[2 * topologyCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    bool usesUnlit = false;
};

// Used twice: as the buffer's placeholder URI in the JSON, and as the text writeGltf searches for
// to find where the base64 data belongs.
constexpr char dataUriPrefix[] = "data:application/octet-stream;base64,";

} // namespace

QString writeGltf(FormatTarget& target, bool binary) {
    const Scene::Scene& scene = target.scene;
    Emission emission(target.options.sphereDetail, target.up);

    const bool instancing = target.options.instancing;
    Group groups[2 * topologyCount];
    for (int t = 0; t < topologyCount; ++t)
        for (int translucent = 0; translucent < 2; ++translucent) {
            Group& g = groups[groupOf(Topology(t), translucent)];
            g.topology = Topology(t);
            g.translucent = translucent;
            g.instancing = instancing && g.topology == Topology::Boxes;
        }
    Instances instances;
    if (instancing) {
        instances.drawn.resize(scene.boxes().size());
        for (Group& g : groups)
            g.instanced = &instances.drawn;
    }
    forEachPrimitive(scene, allKinds, [&](Kind kind, std::size_t index) {
        if (instancing && kind == Kind::Box && drawnAsInstance(scene.boxes()[index])) {
            instances.drawn[index] = true;
            ++instances.count;
            return;
        }
        Group& g = groups[groupOf(topologyOf(kind), isTranslucent(colorOf(scene, kind, index)))];
        MeasureSink sink{g};
        if (kind == Kind::Box)
            sink.box(sharedBox(scene.boxes()[index], emission.up));
        else
            emitPrimitive(scene, kind, index, emission, sink);
    });

    JsonBuilder json;
    std::uint64_t length = 0;
    for (Group& g : groups) {
        if (g.vertices == 0)
            continue;
        if (!g.finite)
            return QStringLiteral("the scene holds a coordinate that is not a finite number.");
        g.vertexOffset = length;
        length += g.vertexBytes();
        g.indexOffset = length;
        length += g.indexBytes();
        json.primitive(g);
    }
    if (instances.count > 0) {
        instances.offset = length;
        length += unitBoxBytes + instances.count * instanceStride;
        json.instances(instances);
    }
    // Offsets, lengths and indices are 32-bit in a .glb and in most readers of either form.
    if (length > std::numeric_limits<std::uint32_t>::max() - (1u << 24))
        return QStringLiteral("the scene is too large for a glTF file (over 4 GiB of data).");

    ByteStream out(target.out);
    if (binary) {
        QByteArray document = json.document(length, nullptr);
        document.append((4 - document.size() % 4) % 4, ' ');
        const bool hasBuffer = length > 0;
        const std::uint32_t total =
            std::uint32_t(12 + 8 + document.size() + (hasBuffer ? 8 + length : 0));
        out.text("glTF");
        out.put(std::uint32_t(2));
        out.put(total);
        out.put(std::uint32_t(document.size()));
        out.text("JSON");
        out.text(document);
        if (hasBuffer) {
            out.put(std::uint32_t(length));
            out.write("BIN", 4);
        }
        writeBuffer(out, scene, groups, instances, emission);
    } else {
        const QString marker = QString::fromLatin1(dataUriPrefix);
        const QByteArray document = json.document(length, &marker);
        const qsizetype split =
            document.indexOf(dataUriPrefix) + qsizetype(sizeof dataUriPrefix) - 1;
        out.write(document.constData(), std::size_t(split));
        if (!out.finish())
            return deviceError(target.out);
        ByteStream encoded(target.out, ByteStream::Encoding::Base64);
        writeBuffer(encoded, scene, groups, instances, emission);
        if (!encoded.finish())
            return deviceError(target.out);
        out.write(document.constData() + split, std::size_t(document.size() - split));
    }
    if (!out.finish())
        return deviceError(target.out);

    const SceneTally counts = tally(scene, emission);
    target.summary.triangles = counts.triangles;
    target.summary.segments = counts.segments;
    target.summary.points = counts.points;
    return QString();
}

} // namespace Tesserin::Export::Mesh
