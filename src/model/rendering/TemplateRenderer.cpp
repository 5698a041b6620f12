#include "model/rendering/TemplateRenderer.h"

#include "core/exceptions/Exception.h"
#include "core/logging/Logging.h"

#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return QStringLiteral("Render templates may not contain a document type declaration.");
        case QXmlStreamReader::StartElement:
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

struct Placeholder {
    QLatin1String name;
    int value;
};

// True when d * 10^j, d an integer of seven digits, is exactly a double.
bool isExactDecimal(std::int64_t d, int j) {
    constexpr std::int64_t mantissaLimit = std::int64_t(1) << 53;
    if (j >= 0) {
        for (int i = 0; i < j; ++i) {
            if (d > mantissaLimit / 5)
                return false;
            d *= 5; // the factor 2^j is exact
        }
        return true;
    }
    std::int64_t power = 1;
    for (int i = 0; i < -j; ++i) {
        power *= 5;
        if (power > d)
            return false;
    }
    return d % power == 0;
}

// Splits std::to_chars scientific text "d.ddde-XX" into its significant digits, without
// trailing zeros, and its exponent; returns the number of digits.
int splitScientific(const char* begin, const char* end, char* digits, int& exponent) {
    int n = 0;
    const char* p = begin;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.')
            digits[n++] = *p;
    const char* e = p + 1;
    if (e < end && *e == '+')
        ++e;
    std::from_chars(e, end, exponent);
    while (n > 1 && digits[n - 1] == '0')
        --n;
    return n;
}

// Lays out the digits d0.d1d2... * 10^x (at most six) as printf's %.6g does.
char* layout(char* out, bool negative, const char* d, int n, int x) {
    if (negative)
        *out++ = '-';
    if (x < -4 || x >= 6) {
        *out++ = d[0];
        if (n > 1) {
            *out++ = '.';
            std::memcpy(out, d + 1, size_t(n - 1));
            out += n - 1;
        }
        *out++ = 'e';
        *out++ = x < 0 ? '-' : '+';
        const int ax = std::abs(x);
        if (ax < 10)
            *out++ = '0';
        return std::to_chars(out, out + 4, ax).ptr;
    }
    if (x < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = 0; i < -x - 1; ++i)
            *out++ = '0';
        std::memcpy(out, d, size_t(n));
        return out + n;
    }
    for (int i = 0; i <= x; ++i)
        *out++ = i < n ? d[i] : '0';
    if (n > x + 1) {
        *out++ = '.';
        std::memcpy(out, d + x + 1, size_t(n - x - 1));
        out += n - x - 1;
    }
    return out;
}

// Appends `v` exactly as QString::number(v, 'g', 6) writes it, several times faster; number
// formatting is most of the cost of a large export.
// Most values are floats widened to double. When the shortest text that reads back as the
// value has at most six digits, rounding to six digits gives those digits (the value lies
// far closer to them than to any rounding boundary), and the shortest form is cheap to find.
// Otherwise std::to_chars rounds to six digits correctly, as Qt does, except in exact ties,
// which Qt rounds away from zero: a tie has a seven-digit shortest form ending in 5.
// Qt writes negative zero as "0".
void appendNumber(QString& out, double v) {
    if (v == 0) {
        out += QLatin1Char('0');
        return;
    }
    char text[48];
    if (!std::isfinite(v)) {
        char* end = std::to_chars(text, text + sizeof text, v).ptr;
        out += QLatin1String(text, end - text);
        return;
    }
    const bool negative = v < 0;
    const double magnitude = std::fabs(v);
    char scientific[40];
    char digits[40];
    int exponent = 0;
    int n = 0;
    // Subnormal numbers carry fewer digits than their type, so their shortest form says
    // nothing about six-digit rounding; they are never ties either.
    const float single = float(magnitude);
    const bool isFloat = double(single) == magnitude && single >= std::numeric_limits<float>::min();
    const bool isSubnormal = magnitude < std::numeric_limits<double>::min();
    if (!isSubnormal) {
        char* scientificEnd = isFloat ? std::to_chars(scientific, scientific + sizeof scientific,
                                                      single, std::chars_format::scientific)
                                            .ptr
                                      : std::to_chars(scientific, scientific + sizeof scientific,
                                                      magnitude, std::chars_format::scientific)
                                            .ptr;
        n = splitScientific(scientific, scientificEnd, digits, exponent);
        if (n == 7 && digits[6] == '5') {
            std::int64_t d = 0;
            for (int i = 0; i < 7; ++i)
                d = d * 10 + (digits[i] - '0');
            double back = 0;
            std::from_chars(scientific, scientificEnd, back);
            if (back == magnitude && isExactDecimal(d, exponent - 6)) {
                d = d / 10 + 1;
                if (d == 1000000) {
                    d = 100000;
                    ++exponent;
                }
                std::to_chars(digits, digits + 6, d);
                n = 6;
                while (n > 1 && digits[n - 1] == '0')
                    --n;
            }
        }
    }
    if (isSubnormal || n > 6) {
        char* scientificEnd = std::to_chars(scientific, scientific + sizeof scientific, magnitude,
                                            std::chars_format::scientific, 5)
                                  .ptr;
        n = splitScientific(scientific, scientificEnd, digits, exponent);
    }
    char* end = layout(text, negative, digits, n, exponent);
    out += QLatin1String(text, end - text);
}

} // namespace

TemplateRenderer::TemplateRenderer(const QString& fileName) {
    readTemplates(fileName);
}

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
    if (!reason.isEmpty() || !doc.setContent(data)) {
        logWarning(QStringLiteral("Unable to parsefile: ") + fileName);
        if (!reason.isEmpty())
            logWarning(reason);
        return;
    }

    for (QDomNode node = doc.documentElement().firstChild(); !node.isNull();
         node = node.nextSibling()) {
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
        QString key = element.attribute(QStringLiteral("name"));
        if (element.hasAttribute(QStringLiteral("type")))
            key += QStringLiteral("::") + element.attribute(QStringLiteral("type"));
        const QString text = element.text();
        logInfo(QStringLiteral("%1 = %2").arg(key, text));
        templates.insert(key, text);
    }
}

const QString& TemplateRenderer::requirePrimitive(const QString& key) const {
    const auto it = templates.constFind(key);
    if (it == templates.constEnd())
        throw Exception(
            QStringLiteral("Template error: the primitive '%1' is not defined.").arg(key));
    return it.value();
}

void TemplateRenderer::begin() {
    output += requirePrimitive(QStringLiteral("begin"));
    checkOutputSize();
}

void TemplateRenderer::end() {
    output += requirePrimitive(QStringLiteral("end"));
    checkOutputSize();
}

void TemplateRenderer::checkOutputSize() const {
    if (output.size() > maxOutputSize)
        throw Exception(QStringLiteral("The export is larger than %1 characters. Use 'Set "
                                       "MaxObjects' to build fewer objects.")
                            .arg(maxOutputSize));
}

const TemplateRenderer::Compiled& TemplateRenderer::compiled(Kind kind,
                                                             const QString& primitiveClass) {
    static const QString words[] = {QStringLiteral("box"), QStringLiteral("grid"),
                                    QStringLiteral("line"), QStringLiteral("dot"),
                                    QStringLiteral("sphere")};
    const QString& word = words[int(kind)];
    const QString key =
        primitiveClass.isEmpty() ? word : word + QStringLiteral("::") + primitiveClass;
    const auto cached = compiledTemplates.constFind(key);
    if (cached != compiledTemplates.constEnd())
        return cached.value();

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
        if (!matched)
            ++i;
    }
    result.literals.append(text.mid(literalStart));
    return compiledTemplates.insert(key, result).value();
}

void TemplateRenderer::fill(Kind kind, const QString& primitiveClass, const double* numbers,
                            const Float3* matrixColumns) {
    static const QLatin1String uidWords[] = {QLatin1String("Box"), QLatin1String("Grid"),
                                             QLatin1String("Line"), QLatin1String("Dot"),
                                             QLatin1String("Sphere")};
    const Compiled& t = compiled(kind, primitiveClass);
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
                output += c < 3 ? QLatin1String(" 0 ") : QLatin1String(" 1");
            }
        } else {
            appendNumber(output, numbers[int(v)]);
        }
    }
    output += t.literals.last();
    checkOutputSize();
}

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
    n[int(Value::Rad)] = double(radius);
    fill(Kind::Sphere, primitiveClass, n, nullptr);
}

} // namespace Tesserin::Model::Rendering
