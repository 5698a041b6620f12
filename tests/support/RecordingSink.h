/*
 * Turns each call of the build interface into a RecordedCall appended to one list, so the list's
 * order is the order of the build's output. The overrides all go through a single private
 * function; two of them then fill in a field it does not take. The queries search the list by
 * operation name and change nothing. The list is not emptied when a build begins, so a sink used
 * for two builds holds both.
 */
#pragma once
// RecordingSink: a renderer that records every call it receives, with its arguments and
// in order, so tests can check what a build sent without a view or a template.

#include "engine/build/BuildSink.h"

#include <QList>
#include <QStringList>

// One struct serves all operations: fields that an operation does not use keep their empty or zero
// defaults.
struct RecordedCall {
    // Must equal the method's name exactly, since the queries find calls by it.
    QString name; // the operation, e.g. "drawBox", "setColor", "callRenderCommand"
    // The Float3 arguments in order: draw geometry, colours, translation and pivot.
    QList<Tesserin::Base::Math::Float3> vectors;
    double number = 0.0; // sphere radius, alpha, scale
    QString text;        // the primitive class; the command name of callRenderCommand
    QString argument;    // the argument of callRenderCommand
    Tesserin::Base::Math::Float4x4 matrix; // setRotation
};

class RecordingSink : public Tesserin::Engine::BuildSink {
public:
    // Open to the tests, which may read or clear it directly.
    QList<RecordedCall> calls;

    QStringList names() const {
        QStringList list;
        for (const RecordedCall& c : calls)
            list.append(c.name);
        return list;
    }
    // Returns copies in call order, and an empty list when the operation never ran.
    QList<RecordedCall> named(const QString& name) const {
        QList<RecordedCall> list;
        for (const RecordedCall& c : calls) {
            if (c.name == name)
                list.append(c);
        }
        return list;
    }
    // Matches the whole name, so "draw" counts nothing; drawCount goes by the prefix instead.
    int count(const QString& name) const { return int(names().count(name)); }
    // Calls of the draw operations only.
    int drawCount() const {
        int n = 0;
        for (const RecordedCall& c : calls)
            n += c.name.startsWith(QLatin1String("draw")) ? 1 : 0;
        return n;
    }

    void begin() override { record(QStringLiteral("begin")); }
    void end() override { record(QStringLiteral("end")); }
    void drawBox(const Float3& base, const Float3& dir1, const Float3& dir2, const Float3& dir3,
                 const QString& cls) override {
        record(QStringLiteral("drawBox"), {base, dir1, dir2, dir3}, 0.0, cls);
    }
    void drawMesh(const Float3& startBase, const Float3& startDir1, const Float3& startDir2,
                  const Float3& endBase, const Float3& endDir1, const Float3& endDir2,
                  const QString& cls) override {
        // The start's base and two directions are vectors 0 to 2, the end's are 3 to 5.
        record(QStringLiteral("drawMesh"),
               {startBase, startDir1, startDir2, endBase, endDir1, endDir2}, 0.0, cls);
    }
    void drawGrid(const Float3& base, const Float3& dir1, const Float3& dir2, const Float3& dir3,
                  const QString& cls) override {
        record(QStringLiteral("drawGrid"), {base, dir1, dir2, dir3}, 0.0, cls);
    }
    void drawLine(const Float3& from, const Float3& to, const QString& cls) override {
        record(QStringLiteral("drawLine"), {from, to}, 0.0, cls);
    }
    void drawDot(const Float3& position, const QString& cls) override {
        record(QStringLiteral("drawDot"), {position}, 0.0, cls);
    }
    void drawSphere(const Float3& center, float radius, const QString& cls) override {
        // The float radius is widened to double: 0.5f stays exactly 0.5, but 0.1f does not equal
        // the double 0.1.
        record(QStringLiteral("drawSphere"), {center}, double(radius), cls);
    }
    void setColor(const Float3& rgb) override { record(QStringLiteral("setColor"), {rgb}); }
    void setBackgroundColor(const Float3& rgb) override {
        record(QStringLiteral("setBackgroundColor"), {rgb});
    }
    // The empty list only skips the vectors, so that the alpha lands in number.
    void setAlpha(double alpha) override { record(QStringLiteral("setAlpha"), {}, alpha); }
    void setTranslation(const Float3& v) override { record(QStringLiteral("setTranslation"), {v}); }
    void setScale(double s) override { record(QStringLiteral("setScale"), {}, s); }
    void setRotation(Float4x4 m) override {
        // The call must be recorded first: last() is then this call's own entry, and on an empty
        // list there would be none.
        record(QStringLiteral("setRotation"));
        calls.last().matrix = m;
    }
    void setPivot(const Float3& v) override { record(QStringLiteral("setPivot"), {v}); }
    void callRenderCommand(const QString& name, const QString& argument) override {
        record(QStringLiteral("callRenderCommand"), {}, 0.0, name);
        // As with setRotation, this completes the entry just appended.
        calls.last().argument = argument;
    }

private:
    // The only place where the sink adds to the list.
    void record(const QString& name, const QList<Float3>& vectors = {}, double number = 0.0,
                const QString& text = QString()) {
        RecordedCall c;
        c.name = name;
        c.vectors = vectors;
        c.number = number;
        c.text = text;
        calls.append(c);
    }
};
