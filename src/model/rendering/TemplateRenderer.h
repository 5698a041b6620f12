#pragma once
// TemplateRenderer: turns a build into text for an outside renderer or modeller. A render
// template (XML, "substitution" elements) gives one snippet per primitive kind; every
// primitive appends a copy of its snippet with the placeholders filled in.

#include "model/rendering/Renderer.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QVector>

namespace Tesserin::Model::Rendering {

class TemplateRenderer : public Renderer {
public:
    // Reads the template file. Problems (unreadable, refused or malformed file, unexpected
    // elements) are logged as warnings, never thrown: the renderer then lacks templates and
    // the first missing one throws from begin() or the draw operation that needs it.
    explicit TemplateRenderer(const QString& fileName);

    // The "begin" text, one filled snippet per primitive in build order, the "end" text.
    QString getOutput() const { return output; }

    void begin() override;
    void end() override;
    QString renderCommandName() const override { return QStringLiteral("template"); }

    void drawBox(const Float3& base, const Float3& dir1, const Float3& dir2, const Float3& dir3,
                 const QString& primitiveClass) override;
    void drawMesh(const Float3&, const Float3&, const Float3&, const Float3&, const Float3&,
                  const Float3&, const QString&) override {}
    void drawGrid(const Float3& base, const Float3& dir1, const Float3& dir2, const Float3& dir3,
                  const QString& primitiveClass) override;
    void drawLine(const Float3& from, const Float3& to, const QString& primitiveClass) override;
    void drawDot(const Float3& position, const QString& primitiveClass) override;
    void drawSphere(const Float3& center, float radius, const QString& primitiveClass) override;

    void setColor(const Float3& rgb) override { color = rgb; }
    void setBackgroundColor(const Float3&) override {}
    void setAlpha(double a) override { alpha = a; }
    // "set template ..." reaches here; it has no effect on the output.
    void callRenderCommand(const QString&, const QString&) override {}

    // The template text stored under `key`; throws Exception when there is none. There is
    // no fallback from a class-specific key such as "box::shiny" to the plain kind.
    const QString& requirePrimitive(const QString& key) const;

    // The output may hold this many characters at most (2 GiB in memory); a build that
    // would pass it throws Exception instead of exhausting memory.
    static constexpr qsizetype defaultMaxOutputSize = qsizetype(1) << 30;
    void setMaxOutputSize(qsizetype characters) { maxOutputSize = characters; }

    // Files larger than this are refused before they are parsed.
    static constexpr qint64 maxFileSize = 1024 * 1024;
    // Documents nesting elements deeper than this are refused before they are parsed.
    static constexpr int maxNesting = 64;

private:
    enum class Kind { Box, Grid, Line, Dot, Sphere };
    // The values a placeholder can stand for; which ones a kind fills is fixed per kind.
    enum class Value : quint8 {
        Matrix,
        Uid,
        R,
        G,
        B,
        Alpha,
        OneMinusAlpha,
        X1,
        Y1,
        Z1,
        X2,
        Y2,
        Z2,
        X,
        Y,
        Z,
        Cx,
        Cy,
        Cz,
        Rad,
        Count
    };
    // A template split once into literal text and the placeholders its kind fills, so that
    // filling a primitive is a run of appends instead of a dozen searches through the text.
    struct Compiled {
        QVector<QString> literals; // one more than values
        QVector<Value> values;
        bool usesUid = false;
    };

    void readTemplates(const QString& fileName);
    const Compiled& compiled(Kind kind, const QString& primitiveClass);
    // Fills the template of `kind` (and class) from `numbers`, indexed by Value, and appends it.
    // Writes the colour, alpha and one-minus-alpha into `n`, indexed by Value.
    void shade(double* n) const;
    void checkOutputSize() const;
    void fill(Kind kind, const QString& primitiveClass, const double* numbers,
              const Float3* matrixColumns);

    Float3 color;
    double alpha = 1.0;
    QMap<QString, QString> templates;
    QString output;
    int uidCounter = 0;
    qsizetype maxOutputSize = defaultMaxOutputSize;
    QHash<QString, Compiled> compiledTemplates;
};

} // namespace Tesserin::Model::Rendering
