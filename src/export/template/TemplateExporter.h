#pragma once
// TemplateExporter: turns a build into text for an outside renderer or modeller. A render
// template (XML, "substitution" elements) gives one snippet per primitive kind; every
// primitive appends a copy of its snippet with the placeholders filled in. The text is
// UTF-8, collected in memory or streamed into a device as it is produced.

#include "TemplateFile.h"
#include "TemplateOutput.h"
#include "base/exceptions/Exception.h"
#include "engine/build/BuildSink.h"
#include "scene/Bounds.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <map>
#include <optional>

class QIODevice;

namespace Tesserin::Export::Template {

// The template lacks a text the build needs: the template, not the script, is at fault.
class TemplateError : public Tesserin::Base::Exceptions::Exception {
public:
    using Exception::Exception;
};

class TemplateExporter : public Engine::BuildSink {
public:
    // Reads the template file. Problems (unreadable, refused or malformed file, unexpected
    // elements) are logged as warnings, never thrown: the renderer then lacks templates and
    // the first missing one throws from begin() or the draw operation that needs it.
    explicit TemplateExporter(const QString& fileName);

    // Why the template file could not be read at all, with its position where known.
    const std::optional<TemplateProblem>& readProblem() const { return problem; }

    // Streams the text into `device` (open for writing, kept open by the caller) instead of
    // collecting it; call before begin(). A device that refuses the text makes the operation
    // writing to it throw OutputError. Streamed text has no size bound.
    void setOutputDevice(QIODevice* device) { destination.setDevice(device); }

    // The collected text: the "begin" text, one filled snippet per primitive in build order,
    // the "end" text. Empty when the text was streamed to a device.
    QString output() const { return QString::fromUtf8(destination.collected()); }

    void begin() override;
    // Appends the "end" text with the scene's bounds filled in, writes what is left to the
    // device, and warns about primitives that the template has no entry for.
    void end() override;
    QString renderCommandName() const override { return QStringLiteral("template"); }

    void drawBox(const Float3& base, const Float3& dir1, const Float3& dir2, const Float3& dir3,
                 const QString& primitiveClass) override;
    // Without any "mesh" entry in the template, meshes are counted and left out.
    void drawMesh(const Float3& startBase, const Float3& startDir1, const Float3& startDir2,
                  const Float3& endBase, const Float3& endDir1, const Float3& endDir2,
                  const QString& primitiveClass) override;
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

    // The template text stored under `key`; throws TemplateError when there is none. There
    // is no fallback from a class-specific key such as "box::shiny" to the plain kind.
    const QString& requirePrimitive(const QString& key) const;

    // The warnings end() logs, one per kind of primitive left out, with the count.
    QStringList omissions() const;

    // Text collected in memory may hold this many characters at most (2 GiB); a build that
    // would pass it throws Exception instead of exhausting memory.
    static constexpr qsizetype defaultMaxOutputSize = qsizetype(1) << 30;
    void setMaxOutputSize(qsizetype characters) { maxOutputSize = characters; }

    static constexpr qint64 maxFileSize = maxTemplateFileSize;
    static constexpr int maxNesting = maxTemplateNesting;

private:
    // End is the closing text, which knows the bounds of everything written before it.
    enum class Kind { Box, Grid, Line, Dot, Sphere, Mesh, End };
    static constexpr int kindCount = 7;
    // The values a placeholder can stand for; which ones a kind fills is fixed per kind.
    enum class Value : quint8 {
        Matrix,
        Uid,
        R,
        G,
        B,
        Alpha,
        OneMinusAlpha,
        Translucent, // 1 when alpha is below 1, else 0
        // Box and grid: the three edges leaving the corner, then the corner (in the order of
        // the matrix text, without its constant row).
        D1x,
        D1y,
        D1z,
        D2x,
        D2y,
        D2z,
        D3x,
        D3y,
        D3z,
        Bx,
        By,
        Bz,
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
        // Mesh: the band's eight corners, x, y and z of each.
        Corner0x,
        Corner7z = Corner0x + 23,
        // End: the centre, radius and corners of the box around every primitive written.
        CenterX,
        CenterY,
        CenterZ,
        Radius,
        MinX,
        MinY,
        MinZ,
        MaxX,
        MaxY,
        MaxZ,
        // End: the sphere a picture should frame, around the solids (boxes, spheres and
        // meshes) or, in a scene without any, around everything.
        FrameCenterX,
        FrameCenterY,
        FrameCenterZ,
        FrameRadius,
        Count
    };
    // A template split once into literal text and the placeholders its kind fills, so that
    // filling a primitive is a run of copies instead of a dozen searches through the text.
    struct Compiled {
        QVector<QByteArray> literals; // UTF-8, one more than values
        QVector<Value> values;
        bool usesUid = false;
        // The most bytes one filled copy can take.
        qsizetype maxBytes = 0;
    };

    const Compiled& compiled(Kind kind, const QString& primitiveClass);
    static Compiled compile(Kind kind, const QString& text);
    // Fills the template of `kind` (and class) from `numbers`, indexed by Value, and appends it.
    void fill(Kind kind, const QString& primitiveClass, const double* numbers);
    // Writes the colour, alpha and one-minus-alpha into `n`, indexed by Value.
    void shade(double* n) const;
    void fillSolid(Kind kind, const Float3& base, const Float3& dir1, const Float3& dir2,
                   const Float3& dir3, const QString& primitiveClass);
    void appendText(const QString& text);
    // Widens the running bounds to take in `p`, a point of a solid when `solid` is set.
    void include(const Float3& p, bool solid = false);
    // Writes the bounds' centre, radius and corners and the frame's centre and radius into
    // `n`, indexed by Value; all zero when nothing was written.
    void bounds(double* n) const;
    void checkOutputSize() const;

    Float3 color;
    double alpha = 1.0;
    QMap<QString, QString> templates;
    std::optional<TemplateProblem> problem;
    TemplateOutput destination; // the text collected in memory or streamed to a device
    qint64 uidCounter = 0;
    qsizetype maxOutputSize = defaultMaxOutputSize;
    bool hasMeshEntry = false;
    qint64 meshesLeftOut = 0;
    // Node-based, so that the per-kind pointers below stay valid as entries are added.
    std::map<QString, Compiled> compiledTemplates;
    // The compiled template of each kind without a class, once looked up.
    const Compiled* plainCompiled[kindCount] = {};
    // The box around every primitive written so far, and the one around the solids alone,
    // kept while streaming so that the end text can frame the scene without a second pass.
    // Lines and dots far out (stars behind a planet) would otherwise shrink the structure
    // in a framed picture.
    Scene::Bounds everything;
    Scene::Bounds solids;
};

} // namespace Tesserin::Export::Template
