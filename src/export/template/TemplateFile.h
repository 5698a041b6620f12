#pragma once
// Reading a render template file: an XML document whose "substitution" elements give the
// text for each key. Hostile documents (huge, deeply nested, with a document type
// declaration) are refused before the DOM reader sees them.

#include <QMap>
#include <QString>

#include <optional>

namespace Tesserin::Export::Template {

// Why a template file could not be read, and where in it, when the reader knows.
struct TemplateProblem {
    QString message;
    qint64 line = 0;   // from 1; 0 when the problem has no position
    qint64 column = 0; // from 1
};

struct TemplateTexts {
    QMap<QString, QString> byKey;
    // Set when the file was refused or is not well-formed XML; byKey is then empty.
    std::optional<TemplateProblem> problem;
};

// Files larger than this are refused before they are parsed.
constexpr qint64 maxTemplateFileSize = 1024 * 1024;
// Documents nesting elements deeper than this are refused before they are parsed.
constexpr int maxTemplateNesting = 64;

// Reads `fileName`. Every problem is also logged as a warning (an unopenable file, a refused
// or malformed document, unexpected elements); only the first two leave `problem` set.
TemplateTexts readTemplateFile(const QString& fileName);

} // namespace Tesserin::Export::Template
