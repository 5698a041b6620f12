/*
 * Writes a scene as text by filling the entries of a template file, one entry for each primitive
 * drawn. The opening text goes out first; each draw call then widens the scene's bounds, puts its
 * numbers into an array indexed by Value and hands that to a common fill step. Filling compiles an
 * entry into literals and values on first use and reuses the result afterwards. The closing entry
 * can name the scene's bounds, so it must be written after the last primitive. Colour, opacity and
 * the uid counter are state shared by the draw calls.
 */
#include "TemplateExporter.h"

#include "base/logging/Logging.h"
#include "base/text/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

using Tesserin::Base::Exceptions::Exception;
using Tesserin::Base::Logging::logWarning;

namespace Tesserin::Export::Template {

namespace {

// `name` includes its braces, as it is matched against the template text. `value` is the index of
// the number to write, kept as an int so that the mesh corners can be counted up from the first.
struct Placeholder {
    QLatin1String name;
    int value;
};

// Both tables are indexed by int(kind), so their order must follow Kind's. The first gives the
// template key, the second the start of a "{uid}"; a longer word there needs a larger uidBytes.
constexpr int kindCount = 7;
const char* const kindWords[kindCount] = {"box", "grid", "line", "dot", "sphere", "mesh", "end"};
const char* const uidWords[kindCount] = {"Box", "Grid", "Line", "Dot", "Sphere", "Mesh", "End"};

// An empty text copies nothing: `out` may then be the null data of an empty buffer.
char* copy(char* out, const QByteArray& text) {
    if (text.isEmpty())
        return out;
    std::memcpy(out, text.constData(), size_t(text.size()));
    return out + text.size();
}

char* copy(char* out, const char* text) {
    const size_t length = std::strlen(text);
    if (length == 0)
        return out;
    std::memcpy(out, text, length);
    return out + length;
}

// Box and grid corner placement: the sixteen numbers of "{matrix}" separated by single spaces.
constexpr qsizetype matrixBytes = 16 * (Base::maxNumberLength + 1);
// "Sphere" and a 64-bit counter.
constexpr qsizetype uidBytes = 6 + 20;

} // namespace

// A problem met while reading is kept in `problem` and not thrown here. Either "mesh" or a
// "mesh::" entry sets hasMeshEntry, which decides whether drawMesh writes meshes or only counts
// them.
TemplateExporter::TemplateExporter(const QString& fileName) {
    TemplateTexts texts = readTemplateFile(fileName);
    templates = std::move(texts.byKey);
    problem = std::move(texts.problem);
    for (auto it = templates.constBegin(); it != templates.constEnd(); ++it)
        if (it.key() == QLatin1String("mesh") || it.key().startsWith(QLatin1String("mesh::")))
            hasMeshEntry = true;
}

// The key must match exactly: "box::wall" does not fall back to "box" but throws. The reference
// points into `templates`, so it holds only while that map is unchanged.
const QString& TemplateExporter::requirePrimitive(const QString& key) const {
    const auto it = templates.constFind(key);
    if (it == templates.constEnd())
        throw TemplateError(
            QStringLiteral("Template error: the primitive '%1' is not defined.").arg(key));
    return it.value();
}

void TemplateExporter::appendText(const QString& text) {
    destination.append(text.toUtf8());
    checkOutputSize();
}

// The text is copied as written, with no placeholders filled: neither bounds nor primitives are
// known yet.
void TemplateExporter::begin() {
    appendText(requirePrimitive(QStringLiteral("begin")));
}

// Only the bounds in `n` are set, which is enough because compile gives the closing entry no other
// placeholders. The warnings follow the flush, so an exception from filling or flushing leaves
// them unlogged.
void TemplateExporter::end() {
    double n[int(Value::Count)];
    bounds(n);
    fill(Kind::End, QString(), n);
    destination.flush();
    for (const QString& warning : omissions())
        logWarning(warning);
}

// Empty when every mesh was written; drawMesh does the counting.
QStringList TemplateExporter::omissions() const {
    QStringList warnings;
    if (meshesLeftOut == 1)
        warnings << QStringLiteral("1 mesh was not exported: the template has no 'mesh' entry.");
    else if (meshesLeftOut > 1)
        warnings << QStringLiteral("%1 meshes were not exported: the template has no 'mesh' "
                                   "entry.")
                        .arg(meshesLeftOut);
    return warnings;
}

// Called after each piece is added, so collected text passes the limit by no more than the piece
// just written before this throws.
void TemplateExporter::checkOutputSize() const {
    // Streamed text is never held whole, so only collected text is bounded. Its UTF-8 bytes
    // are at least as many as its characters.
    if (!destination.streams() && destination.pending() > maxOutputSize)
        throw Exception(QStringLiteral("The export is larger than %1 characters. Use 'Set "
                                       "MaxObjects' to build fewer objects.")
                            .arg(maxOutputSize));
}

// Looks in two caches: plain entries by kind, which spares building a key for each primitive, and
// then all entries by key. Box with class "wall" looks up "box::wall", Box without a class "box".
const TemplateExporter::Compiled& TemplateExporter::compiled(Kind kind,
                                                             const QString& primitiveClass) {
    const bool plain = primitiveClass.isEmpty();
    if (plain && plainCompiled[int(kind)])
        return *plainCompiled[int(kind)];
    const QString word = QLatin1String(kindWords[int(kind)]);
    const QString key = plain ? word : word + QStringLiteral("::") + primitiveClass;
    auto cached = compiledTemplates.find(key);
    if (cached == compiledTemplates.end()) {
        // Throws for a missing entry before anything is cached, so a later call with the same key
        // fails the same way.
        const QString& text = requirePrimitive(key);
        cached = compiledTemplates.emplace(key, compile(kind, text)).first;
    }
    // The stored pointer, like the returned reference, relies on later insertions leaving this
    // element where it is in the map.
    if (plain)
        plainCompiled[int(kind)] = &cached->second;
    return cached->second;
}

// Splits `text` into literals with a value between each two, so there is always one literal more
// than values. For a line, "{x1} a {foo}" gives the literals "" and " a {foo}" around the value
// X1, since "{foo}" is unknown. Alongside, it sums the most bytes the filled text can take.
TemplateExporter::Compiled TemplateExporter::compile(Kind kind, const QString& text) {
    // The placeholders each kind fills; any other brace text stays as written.
    using V = Value;
    static const Placeholder sceneBounds[] = {
        {QLatin1String("{centerx}"), int(V::CenterX)},
        {QLatin1String("{centery}"), int(V::CenterY)},
        {QLatin1String("{centerz}"), int(V::CenterZ)},
        {QLatin1String("{radius}"), int(V::Radius)},
        {QLatin1String("{minx}"), int(V::MinX)},
        {QLatin1String("{miny}"), int(V::MinY)},
        {QLatin1String("{minz}"), int(V::MinZ)},
        {QLatin1String("{maxx}"), int(V::MaxX)},
        {QLatin1String("{maxy}"), int(V::MaxY)},
        {QLatin1String("{maxz}"), int(V::MaxZ)},
        {QLatin1String("{framecenterx}"), int(V::FrameCenterX)},
        {QLatin1String("{framecentery}"), int(V::FrameCenterY)},
        {QLatin1String("{framecenterz}"), int(V::FrameCenterZ)},
        {QLatin1String("{frameradius}"), int(V::FrameRadius)}};
    // Every kind but the closing entry has these; shade sets all of them except the uid, which
    // fill makes itself.
    static const Placeholder common[] = {{QLatin1String("{uid}"), int(V::Uid)},
                                         {QLatin1String("{alpha}"), int(V::Alpha)},
                                         {QLatin1String("{oneminusalpha}"), int(V::OneMinusAlpha)},
                                         {QLatin1String("{translucent}"), int(V::Translucent)}};
    static const Placeholder colour[] = {{QLatin1String("{r}"), int(V::R)},
                                         {QLatin1String("{g}"), int(V::G)},
                                         {QLatin1String("{b}"), int(V::B)}};
    // "{matrix}" writes the same twelve numbers as the single names, with the fourth row 0 0 0 1
    // added.
    static const Placeholder placement[] = {
        {QLatin1String("{matrix}"), int(V::Matrix)}, {QLatin1String("{d1x}"), int(V::D1x)},
        {QLatin1String("{d1y}"), int(V::D1y)},       {QLatin1String("{d1z}"), int(V::D1z)},
        {QLatin1String("{d2x}"), int(V::D2x)},       {QLatin1String("{d2y}"), int(V::D2y)},
        {QLatin1String("{d2z}"), int(V::D2z)},       {QLatin1String("{d3x}"), int(V::D3x)},
        {QLatin1String("{d3y}"), int(V::D3y)},       {QLatin1String("{d3z}"), int(V::D3z)},
        {QLatin1String("{bx}"), int(V::Bx)},         {QLatin1String("{by}"), int(V::By)},
        {QLatin1String("{bz}"), int(V::Bz)}};
    // The lists stay apart by kind because names recur: "{x1}" is the start of a line here, but
    // the second corner of a mesh.
    static const Placeholder line[] = {
        {QLatin1String("{x1}"), int(V::X1)}, {QLatin1String("{y1}"), int(V::Y1)},
        {QLatin1String("{z1}"), int(V::Z1)}, {QLatin1String("{x2}"), int(V::X2)},
        {QLatin1String("{y2}"), int(V::Y2)}, {QLatin1String("{z2}"), int(V::Z2)}};
    static const Placeholder dot[] = {{QLatin1String("{x}"), int(V::X)},
                                      {QLatin1String("{y}"), int(V::Y)},
                                      {QLatin1String("{z}"), int(V::Z)}};
    static const Placeholder sphere[] = {{QLatin1String("{cx}"), int(V::Cx)},
                                         {QLatin1String("{cy}"), int(V::Cy)},
                                         {QLatin1String("{cz}"), int(V::Cz)},
                                         {QLatin1String("{rad}"), int(V::Rad)}};
    // "{x0}" ... "{z7}": x, y and z of each of the band's corners.
    static const QVector<Placeholder> corners = [] {
        // The order matters, as name i stands for value Corner0x + i: "{y2}" is number 7, the y of
        // corner 2. Value must therefore hold the 24 corner numbers in a row, x, y and z for each
        // corner.
        static const char* const names[] = {"{x0}", "{y0}", "{z0}", "{x1}", "{y1}", "{z1}",
                                            "{x2}", "{y2}", "{z2}", "{x3}", "{y3}", "{z3}",
                                            "{x4}", "{y4}", "{z4}", "{x5}", "{y5}", "{z5}",
                                            "{x6}", "{y6}", "{z6}", "{x7}", "{y7}", "{z7}"};
        QVector<Placeholder> list;
        for (int i = 0; i < 24; ++i)
            list.append({QLatin1String(names[i]), int(V::Corner0x) + i});
        return list;
    }();

    QVector<Placeholder> allowed;
    auto add = [&allowed](const auto& list) {
        allowed.append(QVector<Placeholder>(std::begin(list), std::end(list)));
    };
    // The closing entry gets no uid or opacity: end does not set those numbers, so allowing them
    // would print uninitialised ones.
    if (kind != Kind::End)
        add(common);
    switch (kind) {
    case Kind::Box:
    case Kind::Grid:
        add(placement);
        add(colour);
        break;
    case Kind::Line:
        add(line);
        add(colour);
        break;
    case Kind::Dot:
        add(dot);
        add(colour);
        break;
    case Kind::Sphere:
        add(sphere);
        add(colour);
        break;
    case Kind::Mesh:
        allowed += corners;
        add(colour);
        break;
    case Kind::End:
        add(sceneBounds);
        break;
    }

    // Filled values never contain braces, so one left-to-right pass finds exactly the
    // occurrences that replacing each placeholder in turn would find.
    Compiled result;
    qsizetype literalStart = 0;
    qsizetype i = 0;
    // `end` is exclusive. The length is taken after conversion to UTF-8, since that is what fill
    // copies; counting characters would reserve too little for non-ASCII text.
    auto addLiteral = [&](qsizetype end) {
        result.literals.append(QStringView(text).mid(literalStart, end - literalStart).toUtf8());
        result.maxBytes += result.literals.last().size();
    };
    while ((i = text.indexOf(QLatin1Char('{'), i)) >= 0) {
        bool matched = false;
        // The first match can be taken whatever the order, because each name ends in "}" and so
        // none is the start of another. Matching is case-sensitive.
        for (const Placeholder& p : allowed) {
            if (QStringView(text).mid(i).startsWith(p.name)) {
                addLiteral(i);
                const Value value = Value(p.value);
                result.values.append(value);
                result.usesUid = result.usesUid || value == Value::Uid;
                // The largest size of each value, not its usual one: fill writes without checking
                // for space, so a new kind of value needs its own bound here.
                result.maxBytes += value == Value::Matrix ? matrixBytes
                                   : value == Value::Uid  ? uidBytes
                                                          : Base::maxNumberLength;
                i += p.name.size();
                literalStart = i;
                matched = true;
                break;
            }
        }
        // Moves past this brace only, so one directly behind it is still tried: "{{r}" becomes the
        // literal "{" and the value R.
        if (!matched)
            ++i;
    }
    // Added even when empty, because fill writes one more literal after its last value.
    addLiteral(text.size());
    return result;
}

// Writes one filled entry. `numbers` is indexed by Value and must be set for each placeholder the
// kind allows; the others may be uninitialised, as they are not read.
void TemplateExporter::fill(Kind kind, const QString& primitiveClass, const double* numbers) {
    const Compiled& t = compiled(kind, primitiveClass);
    // The counter is shared by the kinds and moves only for entries that use it: at 5, a box
    // becomes Box5 and the next line Line6. An entry that names "{uid}" twice gets the same one in
    // both places.
    const qint64 uid = t.usesUid ? uidCounter++ : 0;

    // Asks once for the most the entry can need; advance below then reports where the text really
    // ended.
    char* out = destination.room(t.maxBytes);
    const qsizetype count = t.values.size();
    for (qsizetype i = 0; i < count; ++i) {
        out = copy(out, t.literals[i]);
        const Value v = t.values[i];
        if (v == Value::Uid) {
            out = copy(out, uidWords[int(kind)]);
            out = std::to_chars(out, out + 20, uid).ptr;
        } else if (v == Value::Matrix) {
            // Column-major storage of the matrix whose columns are dir1, dir2, dir3 and base.
            for (int c = 0; c < 4; ++c) {
                // D1, D2, D3 and B must follow each other in Value, three numbers each: c = 3
                // reads from D1x + 9, which is Bx. Unit edges from a base of (5, 6, 7) give 1 0 0
                // 0, 0 1 0 0, 0 0 1 0 and 5 6 7 1.
                const double* column = numbers + int(Value::D1x) + 3 * c;
                out = Base::writeNumber(out, column[0]);
                *out++ = ' ';
                out = Base::writeNumber(out, column[1]);
                *out++ = ' ';
                out = Base::writeNumber(out, column[2]);
                // The fourth number of the column. The space after 0 parts it from the next
                // column; the last column ends without one, so the template decides what follows.
                out = copy(out, c < 3 ? " 0 " : " 1");
            }
        } else {
            out = Base::writeNumber(out, numbers[int(v)]);
        }
    }
    out = copy(out, t.literals.last());
    destination.advance(out);
    checkOutputSize();
}

// Takes the colour and opacity current at the time of the draw call. An alpha of 0.25 gives 0.25,
// 0.75 and a translucent flag of 1; an alpha of 1 gives 1, 0 and 0.
void TemplateExporter::shade(double* n) const {
    n[int(Value::R)] = double(color.x);
    n[int(Value::G)] = double(color.y);
    n[int(Value::B)] = double(color.z);
    n[int(Value::Alpha)] = alpha;
    n[int(Value::OneMinusAlpha)] = 1.0 - alpha;
    n[int(Value::Translucent)] = alpha < 1.0 ? 1.0 : 0.0;
}

namespace {

// Fills three elements in a row, so each x in Value that is passed here must be followed by its y
// and z.
void put(double* at, const Tesserin::Base::Math::Float3& v) {
    at[0] = double(v.x);
    at[1] = double(v.y);
    at[2] = double(v.z);
}

} // namespace

// One bad coordinate drops the whole point from the bounds, though the primitive is still written.
// `everything` takes each finite point, `solids` only those of boxes, meshes and spheres.
void TemplateExporter::include(const Float3& p, bool solid) {
    // A point at infinity or not a number would leave the whole scene unframeable.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return;
    everything.include(p);
    if (solid)
        solids.include(p);
}

namespace {

// The centre and the radius of the sphere through the corners of the box from `lower` to
// `upper`.
void sphereAround(const Tesserin::Base::Math::Float3& lower,
                  const Tesserin::Base::Math::Float3& upper, double* center, double* radius) {
    // Doubles keep the sums and squares of very large floats from overflowing. For a box from (0,
    // 0, 0) to (2, 4, 4) the centre is (1, 2, 2), the squares add up to 36 and the radius is 3.
    double low[3];
    double high[3];
    put(low, lower);
    put(high, upper);
    double squared = 0;
    for (int axis = 0; axis < 3; ++axis) {
        center[axis] = (low[axis] + high[axis]) / 2;
        squared += (high[axis] - low[axis]) * (high[axis] - low[axis]);
    }
    *radius = std::sqrt(squared) / 2;
}

} // namespace

void TemplateExporter::bounds(double* n) const {
    // Clears the run from CenterX to FrameRadius, so the bounds must stay together in Value
    // between these two. A scene without a finite point keeps the zeros.
    std::fill(n + int(Value::CenterX), n + int(Value::FrameRadius) + 1, 0.0);
    if (everything.empty)
        return;
    put(n + int(Value::MinX), everything.min);
    put(n + int(Value::MaxX), everything.max);
    sphereAround(everything.min, everything.max, n + int(Value::CenterX), n + int(Value::Radius));
    // Frames the solid things alone, so that a far-reaching grid or line does not make them look
    // small; a scene of only grids, lines and dots is framed by all of it.
    const Scene::Bounds& frame = solids.empty ? everything : solids;
    sphereAround(frame.min, frame.max, n + int(Value::FrameCenterX), n + int(Value::FrameRadius));
}

// Shared by boxes and grids, which differ in their template entry and in that only a box counts as
// solid.
void TemplateExporter::fillSolid(Kind kind, const Float3& base, const Float3& dir1,
                                 const Float3& dir2, const Float3& dir3,
                                 const QString& primitiveClass) {
    // The box of the parallelepiped's eight corners: per axis, the base plus the negative
    // (lowest) or the positive (highest) parts of its edges, summed as a corner's would be.
    const auto part = [](const Float3& d, const auto& pick) {
        return Float3(pick(d.x, 0.0f), pick(d.y, 0.0f), pick(d.z, 0.0f));
    };
    const auto lowest = [](float a, float b) { return std::min(a, b); };
    const auto highest = [](float a, float b) { return std::max(a, b); };
    // Two opposite corners suffice, since bounds grow on each axis separately. With base x 1 and
    // edge x -2, 3 and 0, the lowest x is 1 - 2 = -1 and the highest 1 + 3 = 4.
    include(base + part(dir1, lowest) + part(dir2, lowest) + part(dir3, lowest), kind == Kind::Box);
    include(base + part(dir1, highest) + part(dir2, highest) + part(dir3, highest),
            kind == Kind::Box);
    // Only the values the kind's placeholders read are set.
    double n[int(Value::Count)];
    shade(n);
    put(n + int(Value::D1x), dir1);
    put(n + int(Value::D2x), dir2);
    put(n + int(Value::D3x), dir3);
    put(n + int(Value::Bx), base);
    fill(kind, primitiveClass, n);
}

void TemplateExporter::drawBox(const Float3& base, const Float3& dir1, const Float3& dir2,
                               const Float3& dir3, const QString& primitiveClass) {
    fillSolid(Kind::Box, base, dir1, dir2, dir3, primitiveClass);
}

void TemplateExporter::drawGrid(const Float3& base, const Float3& dir1, const Float3& dir2,
                                const Float3& dir3, const QString& primitiveClass) {
    fillSolid(Kind::Grid, base, dir1, dir2, dir3, primitiveClass);
}

void TemplateExporter::drawMesh(const Float3& startBase, const Float3& startDir1,
                                const Float3& startDir2, const Float3& endBase,
                                const Float3& endDir1, const Float3& endDir2,
                                const QString& primitiveClass) {
    // Returns before any corner is included, so meshes left out do not widen the bounds; omissions
    // reports their number. A template with only "mesh::" entries passes this test, and a mesh of
    // a class it lacks then throws in fill.
    if (!hasMeshEntry) {
        ++meshesLeftOut;
        return;
    }
    double n[int(Value::Count)];
    shade(n);
    // Corners 0-3 go round the start parallelogram (corner, +dir1, +dir1+dir2, +dir2),
    // corners 4-7 the same way round the end one.
    double* corner = n + int(Value::Corner0x);
    const Float3* ends[2][3] = {{&startBase, &startDir1, &startDir2},
                                {&endBase, &endDir1, &endDir2}};
    for (const auto& end : ends) {
        const Float3& b = *end[0];
        const Float3& d1 = *end[1];
        const Float3& d2 = *end[2];
        // Added up in double, so the written corners are not rounded to float first; only the
        // points for the bounds are. From (0, 0, 0) with edges (1, 0, 0) and (0, 1, 0) come (0, 0,
        // 0), (1, 0, 0), (1, 1, 0) and (0, 1, 0).
        const double x[4][3] = {
            {double(b.x), double(b.y), double(b.z)},
            {double(b.x) + double(d1.x), double(b.y) + double(d1.y), double(b.z) + double(d1.z)},
            {double(b.x) + double(d1.x) + double(d2.x), double(b.y) + double(d1.y) + double(d2.y),
             double(b.z) + double(d1.z) + double(d2.z)},
            {double(b.x) + double(d2.x), double(b.y) + double(d2.y), double(b.z) + double(d2.z)}};
        // Copies four corners of three numbers, hence the step of 12 that puts the end
        // parallelogram at corners 4 to 7.
        std::memcpy(corner, x, sizeof x);
        corner += 12;
        for (const auto& p : x)
            include(Float3(float(p[0]), float(p[1]), float(p[2])), true);
    }
    fill(Kind::Mesh, primitiveClass, n);
}

// The ends count towards the overall bounds but not as solid, so a line affects the frame values
// only in a scene without solids.
void TemplateExporter::drawLine(const Float3& from, const Float3& to,
                                const QString& primitiveClass) {
    double n[int(Value::Count)];
    shade(n);
    put(n + int(Value::X1), from);
    put(n + int(Value::X2), to);
    include(from);
    include(to);
    fill(Kind::Line, primitiveClass, n);
}

// Like a line's ends, the position is not solid.
void TemplateExporter::drawDot(const Float3& position, const QString& primitiveClass) {
    double n[int(Value::Count)];
    shade(n);
    put(n + int(Value::X), position);
    include(position);
    fill(Kind::Dot, primitiveClass, n);
}

// The template gets the radius with its sign, the bounds its size. Centre (1, 2, 3) with radius 2
// includes (-1, 0, 1) and (3, 4, 5), the corners of the cube round the sphere.
void TemplateExporter::drawSphere(const Float3& center, float radius,
                                  const QString& primitiveClass) {
    double n[int(Value::Count)];
    shade(n);
    put(n + int(Value::Cx), center);
    n[int(Value::Rad)] = double(radius);
    const float r = std::abs(radius);
    include(center - Float3(r, r, r), true);
    include(center + Float3(r, r, r), true);
    fill(Kind::Sphere, primitiveClass, n);
}

} // namespace Tesserin::Export::Template
