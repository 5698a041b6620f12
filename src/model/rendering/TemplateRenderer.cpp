/*
 * Writes a scene as text by filling placeholders in templates read from an XML file. The
 * constructor loads the templates by key; begin, the draw calls and end then append to one output
 * string, in the order they are called. The first draw of a key splits its template into literals
 * and values, and later draws reuse that split. Loading problems are only logged, so they surface
 * as an exception once a missing key is needed. Each append is followed by a check of the output's
 * size.
 */
#include "model/rendering/TemplateRenderer.h"

#include "core/exceptions/Exception.h"
#include "core/logging/Logging.h"
#include "model/rendering/NumberText.h"

#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>

#include <cmath>
#include <iterator>
#include <limits>

using QuorvaneCore::Exceptions::Exception;
using QuorvaneCore::Logging::logInfo;
using QuorvaneCore::Logging::logWarning;

namespace Tesserin::Model::Rendering {

namespace {

// Qt's DOM reader accepts one large entity referenced thousands of times, slows down
// quadratically with nesting depth and can crash on very deep documents. A stream pass over
// the bytes finds such files cheaply; the returned text says why a file is refused, and an
// empty text means the DOM may read it.
QString refusalReason(const QByteArray& data) {
    QXmlStreamReader reader(data);
    int depth = 0;
    // The loop also ends at a parse error, since atEnd() is then true.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return QStringLiteral("Render templates may not contain a document type declaration.");
        case QXmlStreamReader::StartElement:
            // The root element counts as level 1, and a depth of exactly maxNesting is still
            // accepted.
            if (++depth > TemplateRenderer::maxNesting)
                return QStringLiteral("Render templates may not nest elements deeper than %1 "
                                      "levels.")
                    .arg(TemplateRenderer::maxNesting);
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // A malformed document is left to the DOM reader, which fails on it the usual way.
    return QString();
}

// A brace word, braces included, and the Value it stands for, held as an int and cast back in
// compiled(). The closing brace is part of the name, so no name is a prefix of another ("{r}" does
// not match "{rad}") and the order of the candidates does not matter.
struct Placeholder {
    QLatin1String name;
    int value;
};

} // namespace

TemplateRenderer::TemplateRenderer(const QString& fileName) {
    readTemplates(fileName);
}

// Fills `templates` from the children of the root element, whose own name is not checked. A file
// that can't be opened or is refused adds nothing, and a faulty child is skipped while the rest
// still load.
void TemplateRenderer::readTemplates(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        logWarning(QStringLiteral("Unable to open file: ") + fileName);
        return;
    }
    // Reading one byte past the limit tells an oversized file apart without trusting size(),
    // which is 0 for pipes and devices.
    const QByteArray data = file.read(maxFileSize + 1);
    file.close();
    QString reason;
    if (data.size() > maxFileSize)
        reason =
            QStringLiteral("Render templates may not be larger than %1 bytes.").arg(maxFileSize);
    else
        reason = refusalReason(data);

    QDomDocument doc;
    // The order matters: a refused file must not reach setContent, and the short circuit keeps it
    // out.
    if (!reason.isEmpty() || !doc.setContent(data)) {
        logWarning(QStringLiteral("Unable to parsefile: ") + fileName);
        if (!reason.isEmpty())
            logWarning(reason);
        return;
    }

    for (QDomNode node = doc.documentElement().firstChild(); !node.isNull();
         node = node.nextSibling()) {
        // Comments and stray text between the elements are passed over without a warning.
        if (!node.isElement())
            continue;
        const QDomElement element = node.toElement();
        if (element.tagName() != QLatin1String("substitution")) {
            logWarning(QStringLiteral("Expected 'substitution' element, found: ") +
                       element.tagName());
            continue;
        }
        if (!element.hasAttribute(QStringLiteral("name"))) {
            logWarning(QStringLiteral("Substitution without name attribute found!"));
            continue;
        }
        // The key has the form that compiled() looks up: name "box" with type "shiny" gives
        // "box::shiny".
        QString key = element.attribute(QStringLiteral("name"));
        if (element.hasAttribute(QStringLiteral("type")))
            key += QStringLiteral("::") + element.attribute(QStringLiteral("type"));
        // text() joins the character data and drops nested tags, so markup meant for the output
        // has to be escaped or in a CDATA section.
        const QString text = element.text();
        logInfo(QStringLiteral("%1 = %2").arg(key, text));
        // A later substitution with the same key replaces the earlier one.
        templates.insert(key, text);
    }
}

// Returns a reference into `templates`, valid while that container is unchanged.
const QString& TemplateRenderer::requirePrimitive(const QString& key) const {
    const auto it = templates.constFind(key);
    if (it == templates.constEnd())
        throw Exception(
            QStringLiteral("Template error: the primitive '%1' is not defined.").arg(key));
    return it.value();
}

// The begin and end texts are appended as written: placeholders in them are not filled.
void TemplateRenderer::begin() {
    output += requirePrimitive(QStringLiteral("begin"));
    checkOutputSize();
}

void TemplateRenderer::end() {
    output += requirePrimitive(QStringLiteral("end"));
    checkOutputSize();
}

// Runs after the text has been appended, so the output can pass the limit by one piece before the
// exception. A size equal to the limit is accepted.
void TemplateRenderer::checkOutputSize() const {
    if (output.size() > maxOutputSize)
        throw Exception(QStringLiteral("The export is larger than %1 characters. Use 'Set "
                                       "MaxObjects' to build fewer objects.")
                            .arg(maxOutputSize));
}

// Returns the split template for a kind and class, making it on first use. A result holds one more
// literal than values, and fill() relies on this to alternate between them and finish with the
// last literal.
const TemplateRenderer::Compiled& TemplateRenderer::compiled(Kind kind,
                                                             const QString& primitiveClass) {
    // Indexed by Kind, so the order must follow that enum, as must uidWords in fill().
    static const QString words[] = {QStringLiteral("box"), QStringLiteral("grid"),
                                    QStringLiteral("line"), QStringLiteral("dot"),
                                    QStringLiteral("sphere")};
    const QString& word = words[int(kind)];
    const QString key =
        primitiveClass.isEmpty() ? word : word + QStringLiteral("::") + primitiveClass;
    const auto cached = compiledTemplates.constFind(key);
    if (cached != compiledTemplates.constEnd())
        return cached.value();

    // A class has no fallback: if "box::shiny" is missing this throws, even when "box" is defined.
    const QString& text = requirePrimitive(key);

    // The placeholders each kind fills; any other brace text stays as written.
    using V = Value;
    static const Placeholder common[] = {{QLatin1String("{uid}"), int(V::Uid)},
                                         {QLatin1String("{alpha}"), int(V::Alpha)},
                                         {QLatin1String("{oneminusalpha}"), int(V::OneMinusAlpha)}};
    static const Placeholder colour[] = {{QLatin1String("{r}"), int(V::R)},
                                         {QLatin1String("{g}"), int(V::G)},
                                         {QLatin1String("{b}"), int(V::B)}};
    static const Placeholder matrix[] = {{QLatin1String("{matrix}"), int(V::Matrix)}};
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

    QVector<Placeholder> allowed(std::begin(common), std::end(common));
    auto add = [&allowed](const auto& list) {
        allowed.append(QVector<Placeholder>(std::begin(list), std::end(list)));
    };
    switch (kind) {
    case Kind::Box:
    case Kind::Grid:
        add(matrix);
        add(colour);
        break;
    // Lines get no colour placeholders, so "{r}" in a line template comes out unchanged.
    case Kind::Line:
        add(line);
        break;
    case Kind::Dot:
        add(dot);
        add(colour);
        break;
    case Kind::Sphere:
        add(sphere);
        add(colour);
        break;
    }

    // Filled values never contain braces, so one left-to-right pass finds exactly the
    // occurrences that replacing each placeholder in turn would find.
    Compiled result;
    qsizetype literalStart = 0;
    qsizetype i = 0;
    // For a dot, "<p>{x}{y}{foo}" gives the values X and Y and the literals "<p>", an empty string
    // and "{foo}". The empty literal between adjacent placeholders keeps the two lists aligned.
    while ((i = text.indexOf(QLatin1Char('{'), i)) >= 0) {
        bool matched = false;
        for (const Placeholder& p : allowed) {
            if (QStringView(text).mid(i).startsWith(p.name)) {
                result.literals.append(text.mid(literalStart, i - literalStart));
                result.values.append(Value(p.value));
                if (Value(p.value) == Value::Uid)
                    result.usesUid = true;
                i += p.name.size();
                literalStart = i;
                matched = true;
                break;
            }
        }
        // Steps past this brace only, so a placeholder starting right after it is still found:
        // "{{x}" keeps one brace and fills the rest.
        if (!matched)
            ++i;
    }
    result.literals.append(text.mid(literalStart));
    return compiledTemplates.insert(key, result).value();
}

// Appends one primitive. `numbers` is indexed by Value. `matrixColumns` needs four entries for
// boxes and grids and may be null for the other kinds, whose templates never yield Value::Matrix.
void TemplateRenderer::fill(Kind kind, const QString& primitiveClass, const double* numbers,
                            const Float3* matrixColumns) {
    static const QLatin1String uidWords[] = {QLatin1String("Box"), QLatin1String("Grid"),
                                             QLatin1String("Line"), QLatin1String("Dot"),
                                             QLatin1String("Sphere")};
    const Compiled& t = compiled(kind, primitiveClass);
    // The id is made once per primitive, so every {uid} in its template agrees. All kinds share
    // the counter, which advances only when a template uses it: at 7, a box gets "Box7" and a
    // following sphere "Sphere8".
    QString uid;
    if (t.usesUid)
        uid = uidWords[int(kind)] + QString::number(uidCounter++);

    for (int i = 0; i < t.values.size(); ++i) {
        output += t.literals[i];
        const Value v = t.values[i];
        if (v == Value::Uid) {
            output += uid;
        } else if (v == Value::Matrix) {
            // Column-major storage of the matrix whose columns are dir1, dir2, dir3 and base.
            for (int c = 0; c < 4; ++c) {
                const Float3& col = matrixColumns[c];
                appendNumber(output, double(col.x));
                output += QLatin1Char(' ');
                appendNumber(output, double(col.y));
                output += QLatin1Char(' ');
                appendNumber(output, double(col.z));
                // The fourth component is 0 for the directions and 1 for the base. Unit axes with
                // base (1, 2, 3) give "1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1".
                output += c < 3 ? QLatin1String(" 0 ") : QLatin1String(" 1");
            }
        } else {
            appendNumber(output, numbers[int(v)]);
        }
    }
    output += t.literals.last();
    checkOutputSize();
}

// Writes the current colour and opacity into the slots common to all kinds; alpha 0.25 makes
// {oneminusalpha} 0.75. `n` must have Value::Count entries.
void TemplateRenderer::shade(double* n) const {
    n[int(Value::R)] = double(color.x);
    n[int(Value::G)] = double(color.y);
    n[int(Value::B)] = double(color.z);
    n[int(Value::Alpha)] = alpha;
    n[int(Value::OneMinusAlpha)] = 1.0 - alpha;
}

void TemplateRenderer::drawBox(const Float3& base, const Float3& dir1, const Float3& dir2,
                               const Float3& dir3, const QString& primitiveClass) {
    double n[int(Value::Count)] = {};
    shade(n);
    // The base goes last, because fill() gives the fourth column the closing 1.
    const Float3 columns[] = {dir1, dir2, dir3, base};
    fill(Kind::Box, primitiveClass, n, columns);
}

void TemplateRenderer::drawGrid(const Float3& base, const Float3& dir1, const Float3& dir2,
                                const Float3& dir3, const QString& primitiveClass) {
    double n[int(Value::Count)] = {};
    shade(n);
    const Float3 columns[] = {dir1, dir2, dir3, base};
    fill(Kind::Grid, primitiveClass, n, columns);
}

void TemplateRenderer::drawLine(const Float3& from, const Float3& to,
                                const QString& primitiveClass) {
    // Slots this kind doesn't set stay zero and are not read, since compiled() admits only the
    // placeholders of the kind.
    double n[int(Value::Count)] = {};
    shade(n);
    n[int(Value::X1)] = double(from.x);
    n[int(Value::Y1)] = double(from.y);
    n[int(Value::Z1)] = double(from.z);
    n[int(Value::X2)] = double(to.x);
    n[int(Value::Y2)] = double(to.y);
    n[int(Value::Z2)] = double(to.z);
    fill(Kind::Line, primitiveClass, n, nullptr);
}

void TemplateRenderer::drawDot(const Float3& position, const QString& primitiveClass) {
    double n[int(Value::Count)] = {};
    shade(n);
    n[int(Value::X)] = double(position.x);
    n[int(Value::Y)] = double(position.y);
    n[int(Value::Z)] = double(position.z);
    fill(Kind::Dot, primitiveClass, n, nullptr);
}

void TemplateRenderer::drawSphere(const Float3& center, float radius,
                                  const QString& primitiveClass) {
    double n[int(Value::Count)] = {};
    shade(n);
    n[int(Value::Cx)] = double(center.x);
    n[int(Value::Cy)] = double(center.y);
    n[int(Value::Cz)] = double(center.z);
    // The radius is written as given, with no scaling here.
    n[int(Value::Rad)] = double(radius);
    fill(Kind::Sphere, primitiveClass, n, nullptr);
}

} // namespace Tesserin::Model::Rendering
