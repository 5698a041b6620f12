#include "TemplateFile.h"

#include "base/logging/Logging.h"

#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>

using Tesserin::Base::Logging::logInfo;
using Tesserin::Base::Logging::logWarning;

namespace Tesserin::Export::Template {

namespace {

// The scan and the DOM must read the document the same way, or the scan's checks say
// nothing about what the DOM will face: both take their reader from here.
void configure(QXmlStreamReader& reader) {
    reader.setNamespaceProcessing(false);
}

// The reader counts columns from 0; editors and compilers count them from 1.
TemplateProblem problemAt(qint64 line, qint64 column, const QString& message) {
    return TemplateProblem{message, line, column + 1};
}

// Qt's DOM reader accepts one large entity referenced thousands of times, slows down
// quadratically with nesting depth and can crash on very deep documents. A stream pass over
// the bytes finds such files cheaply. It also refuses what it cannot read, so that the DOM
// only ever sees a document the scan has read to its end.
std::optional<TemplateProblem> refusal(const QByteArray& data) {
    QXmlStreamReader reader(data);
    configure(reader);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Just past the token read, for refusals that point at it.
        const qint64 line = reader.lineNumber();
        const qint64 column = reader.columnNumber();
        switch (token) {
        case QXmlStreamReader::DTD:
            return problemAt(line, column,
                             QStringLiteral("Render templates may not contain a document type "
                                            "declaration."));
        case QXmlStreamReader::StartElement:
            if (++depth > maxTemplateNesting)
                return problemAt(line, column,
                                 QStringLiteral("Render templates may not nest elements deeper "
                                                "than %1 levels.")
                                     .arg(maxTemplateNesting));
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return problemAt(reader.lineNumber(), reader.columnNumber(), reader.errorString());
    return std::nullopt;
}

std::optional<TemplateProblem> parse(const QByteArray& data, QDomDocument& doc) {
    if (data.size() > maxTemplateFileSize)
        return TemplateProblem{QStringLiteral("Render templates may not be larger than %1 bytes.")
                                   .arg(maxTemplateFileSize)};
    if (std::optional<TemplateProblem> refused = refusal(data))
        return refused;
    QXmlStreamReader reader(data);
    configure(reader);
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(&reader, false, &message, &line, &column))
        return TemplateProblem{message, line, column};
    return std::nullopt;
}

} // namespace

TemplateTexts readTemplateFile(const QString& fileName) {
    TemplateTexts result;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        logWarning(QStringLiteral("Unable to open file: ") + fileName);
        return result;
    }
    // Reading one byte past the limit tells an oversized file apart without trusting size(),
    // which is 0 for pipes and devices.
    const QByteArray data = file.read(maxTemplateFileSize + 1);
    file.close();

    QDomDocument doc;
    result.problem = parse(data, doc);
    if (result.problem) {
        logWarning(QStringLiteral("Unable to parsefile: ") + fileName);
        logWarning(result.problem->message);
        return result;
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
        result.byKey.insert(key, text);
    }
    return result;
}

} // namespace Tesserin::Export::Template
