// Reading render templates (with the safety checks on hostile XML) and filling every
// primitive kind's placeholders.

#include "../support/FixtureFile.h"
#include "../support/LogRecorder.h"
#include "base/exceptions/Exception.h"
#include "export/template/TemplateExporter.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

using Tesserin::Base::Exceptions::Exception;
using Tesserin::Base::Math::Float3;
using Tesserin::Export::Template::TemplateExporter;

namespace {

// A box built from these has the identity rotation with (1, 2, 3) as its translation, so each
// component in an expected text can be traced back to a single input.
const Float3 origin(1, 2, 3), ex(1, 0, 0), ey(0, 1, 0), ez(0, 0, 1);

// Builds a document whose deepest element sits at level `depth`, counting the root `<t>` as level
// 1. The loop therefore starts at 1 and adds depth - 1 `<n>` elements: nested(64) has 63 of them.
// The substitution follows after they are closed, at level 2, so it does not add to the depth.
QByteArray nested(int depth) {
    QByteArray xml = "<t>";
    for (int i = 1; i < depth; ++i)
        xml += "<n>";
    for (int i = 1; i < depth; ++i)
        xml += "</n>";
    return xml + "<substitution name=\"begin\">B</substitution></t>";
}

} // namespace

// Each test writes a small template into a temporary directory, lets the TemplateExporter
// constructor read it, makes draw calls and compares the collected output or the logged lines. A
// slot ending in `_data` supplies the rows for the slot of the same name, which QtTest runs once
// per row. Colour, alpha, the uid counter and the output belong to the renderer, so every test
// builds its own and starts from uid 0.
class TestTemplateExporter : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Numbers the template files so that each call of write() gets a fresh name in the shared
    // directory and no row overwrites the file of an earlier one.
    int fileCount = 0;

    QString write(const QByteArray& content) {
        return writeFixture(dir.filePath(QStringLiteral("t%1.rendertemplate").arg(fileCount++)),
                            content);
    }

    // A renderer on a template made of the given substitution elements.
    QString substitutions(const QByteArray& body) { return write("<t>" + body + "</t>"); }

    // Runs `f` and turns the outcome into a string that can be compared. Exceptions of other types
    // are not caught here and leave the test function.
    static QString thrownMessage(const std::function<void()>& f) {
        try {
            f();
        } catch (const Exception& e) {
            return e.message();
        }
        // A null string stands for "nothing was thrown", which lets callers test the result with
        // isEmpty().
        return QString();
    }

private slots:
    // Each row gives a file's content, the warnings expected from reading it and whether the whole
    // file is refused. A warning without refusal means the odd element is skipped and the rest of
    // the template still works.
    void readingWarnings_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("warnings"); // after the file name line, if any
        QTest::addColumn<bool>("refused");

        QTest::newRow("malformed") << QByteArray("<t><substitution name=\"begin\">")
                                   << QStringList{"Premature end of document."} << true;
        QTest::newRow("empty file")
            << QByteArray() << QStringList{"Premature end of document."} << true;
        QTest::newRow("other element, then a substitution")
            << QByteArray("<t><other/><substitution name=\"begin\">B</substitution></t>")
            << QStringList{"Expected 'substitution' element, found: other"} << false;
        QTest::newRow("element names are case-sensitive")
            << QByteArray("<t><Substitution name=\"x\"/><substitution name=\"begin\">B"
                          "</substitution></t>")
            << QStringList{"Expected 'substitution' element, found: Substitution"} << false;
        // The element without a name is dropped with a warning, even though it has a type, and the
        // `begin` entry after it is still read.
        QTest::newRow("no name") << QByteArray(
                                        "<t><substitution type=\"a\">x</substitution><substitution "
                                        "name=\"begin\">B</substitution></t>")
                                 << QStringList{"Substitution without name attribute found!"}
                                 << false;

        const QString dtd = "Render templates may not contain a document type declaration.";
        // Even a declaration without entities is refused, although the `begin` entry behind it is
        // well-formed. The rows below expect the same message, so what the declaration contains
        // makes no difference to the result.
        QTest::newRow("harmless DTD")
            << QByteArray("<!DOCTYPE t><t><substitution name=\"begin\">B</substitution></t>")
            << QStringList{dtd} << true;
        // The file is only about 72 KB, well under the size limit, but expanding it would give
        // 60000 * 4000 = 240 million characters. The size check cannot catch this, so the refusal
        // has to come from the document type declaration.
        QByteArray bomb = "<!DOCTYPE t [<!ENTITY a \"" + QByteArray(60000, 'x') +
                          "\">]><t>"
                          "<substitution name=\"begin\">";
        for (int i = 0; i < 4000; ++i)
            bomb += "&a;";
        QTest::newRow("one large entity referenced thousands of times")
            << QByteArray(bomb + "</substitution></t>") << QStringList{dtd} << true;
        QByteArray laughs = "<!DOCTYPE t [<!ENTITY l0 \"lol\">";
        // Each entity refers ten times to the one before it: l1 is ten times "lol", l2 a hundred
        // times. l9 would expand to 10^9 copies, or 3 * 10^9 characters, from a file of a few
        // hundred bytes.
        for (int i = 1; i < 10; ++i)
            laughs += QByteArray("<!ENTITY l%1 \"").replace("%1", QByteArray::number(i)) +
                      QByteArray("&l%1;").replace("%1", QByteArray::number(i - 1)).repeated(10) +
                      "\">";
        QTest::newRow("billion laughs")
            << QByteArray(laughs + "]><t><substitution name=\"begin\">&l9;</substitution></t>")
            << QStringList{dtd} << true;
        // The expected lines contain just the refusal of the declaration, with no sign of an
        // attempt to open the file that the entity points to.
        QTest::newRow("external entity")
            << QByteArray("<!DOCTYPE t [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><t>"
                          "<substitution name=\"begin\">&e;</substitution></t>")
            << QStringList{dtd} << true;
        // The text alone already has maxFileSize bytes, so the surrounding tags push the file over
        // the limit. The document is otherwise valid, which leaves size as the reason for refusing
        // it.
        QTest::newRow("over one MiB")
            << QByteArray("<t><substitution name=\"begin\">" +
                          QByteArray(TemplateExporter::maxFileSize, 'x') + "</substitution></t>")
            << QStringList{"Render templates may not be larger than 1048576 bytes."} << true;
        // The deepest level that is still accepted. Only the outermost `n` is reported: the 62
        // elements inside it belong to a skipped element and give no warnings of their own.
        QTest::newRow("nesting 64 is read")
            << nested(64) << QStringList{"Expected 'substitution' element, found: n"} << false;
        QTest::newRow("nesting 65 is refused")
            << nested(65)
            << QStringList{"Render templates may not nest elements deeper than 64 levels."} << true;
        // Prefixes are plain names to the DOM, so they must be to the scan as well.
        QTest::newRow("undeclared prefix is a plain name")
            << QByteArray("<t><x:y/><substitution name=\"begin\">B</substitution></t>")
            << QStringList{"Expected 'substitution' element, found: x:y"} << false;
        // The scan has to count levels below a prefixed element too. If it stopped at the
        // undeclared prefix, the 20000 levels underneath would reach the DOM unchecked.
        QTest::newRow("nesting under an undeclared prefix is refused")
            << QByteArray("<t><x:y>" + nested(20000) + "</x:y></t>")
            << QStringList{"Render templates may not nest elements deeper than 64 levels."} << true;
        // At 7 bytes per level the file has about 700000 bytes, which is below the size limit of
        // 1048576, so this row reaches the depth check and not the size check.
        QTest::newRow("nesting 100000 is refused")
            << nested(100000)
            << QStringList{"Render templates may not nest elements deeper than 64 levels."} << true;
    }

    void readingWarnings() {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, warnings);
        QFETCH(bool, refused);
        const QString name = write(content);

        // The recorder has to exist before the renderer, because the constructor reads the
        // template and logs while doing so.
        LogRecorder log;
        QElapsedTimer timer;
        timer.start();
        TemplateExporter renderer(name);
        // Only catches a runaway; the refusal itself takes milliseconds.
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));

        QStringList expected;
        // A refused file logs two lines in this order: one with the file name, then the reason. An
        // accepted file logs its warnings without a file name line.
        if (refused)
            expected << QStringLiteral("Unable to parsefile: ") + name;
        expected << warnings;
        QStringList seen;
        // Reading also logs an info line such as "begin = B" for each entry it stores. Those are
        // left out here, since keys() checks them, and the remaining lines must match in number
        // and order.
        for (const QString& line : log.lines)
            if (!line.contains(QLatin1String(" = ")))
                seen << line;
        QCOMPARE(seen, expected);

        // Refusal discards the template as a whole. Several refused rows contain a complete
        // `begin` entry, yet begin() must report it as undefined, so nothing from a refused file
        // may be kept.
        if (refused) {
            QCOMPARE(thrownMessage([&] { renderer.begin(); }),
                     QStringLiteral("Template error: the primitive 'begin' is not defined."));
        } else {
            renderer.begin();
            QCOMPARE(renderer.output(), QStringLiteral("B"));
        }
    }

    // Lines and columns count from 1, and the column is the one just after the tag that caused the
    // problem. A line of -1 marks a file that must be read without a problem.
    void readProblemHasThePosition_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("line");
        QTest::addColumn<qint64>("column");
        // `</t>` fills columns 1 to 4 of the third line and does not match the open `<a>`, so the
        // reported column is 5.
        QTest::newRow("malformed") << QByteArray("<t>\n <a>\n</t>") << qint64(3) << qint64(5);
        // The outer `<t>` on the first line is level 1, so the 64th tag on the second line opens
        // level 65. Each tag there has three characters, which puts the position just after it at
        // column 3 * 64 + 1 = 193.
        QTest::newRow("too deep") << QByteArray("<t>\n" + nested(70) + "</t>") << qint64(2)
                                  << qint64(3 * 64 + 1);
        // The size is a property of the whole file, so the problem has no position and both values
        // are 0. Zero still means a problem here, unlike the -1 in the next row.
        QTest::newRow("too large")
            << QByteArray(TemplateExporter::maxFileSize + 1, ' ') << qint64(0) << qint64(0);
        // A template without any entries is not a read problem; missing entries show up later,
        // when a primitive is drawn.
        QTest::newRow("well-formed") << QByteArray("<t/>") << qint64(-1) << qint64(-1);
    }

    void readProblemHasThePosition() {
        QFETCH(QByteArray, content);
        QFETCH(qint64, line);
        QFETCH(qint64, column);
        LogRecorder log;
        TemplateExporter renderer(write(content));
        if (line < 0) {
            QVERIFY(!renderer.readProblem());
            return;
        }
        QVERIFY(renderer.readProblem());
        QCOMPARE(renderer.readProblem()->line, line);
        QCOMPARE(renderer.readProblem()->column, column);
        // The message kept in the problem must also have been logged, so that callers showing
        // either one give the same reason.
        QVERIFY(log.contains(renderer.readProblem()->message));
    }

    // A file that cannot be opened does not make the constructor throw. It logs one line and
    // leaves the template empty, so the failure surfaces at the first call that needs an entry.
    void unopenableFileFailsAtBegin() {
        LogRecorder log;
        const QString name = dir.filePath(QStringLiteral("missing.rendertemplate"));
        TemplateExporter renderer(name);
        QCOMPARE(log.lines, QStringList{QStringLiteral("Unable to open file: ") + name});
        QCOMPARE(thrownMessage([&] { renderer.begin(); }),
                 QStringLiteral("Template error: the primitive 'begin' is not defined."));
        QCOMPARE(thrownMessage([&] { renderer.end(); }),
                 QStringLiteral("Template error: the primitive 'end' is not defined."));
    }

    // An entry is stored under its name, or under "name::type" when it has a type attribute. A
    // null `output` means that drawing the box must fail, and `infoLine` is the line logged when
    // the entry is read.
    void keys_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("primitiveClass");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("infoLine");

        QTest::newRow("typed key") << QByteArray("<substitution name=\"box\" type=\"shiny\">S"
                                                 "</substitution>")
                                   << "shiny"
                                   << "S"
                                   << "box::shiny = S";
        // An empty type attribute is not the same as a missing one: the entry goes under "box::"
        // and leaves "box" undefined.
        QTest::newRow("empty type gives name::")
            << QByteArray("<substitution name=\"box\" type=\"\">E</substitution>") << ""
            << QString() << "box:: = E";
        QTest::newRow("later element replaces earlier")
            << QByteArray("<substitution name=\"box\">1</substitution>"
                          "<substitution name=\"box\">2</substitution>")
            << ""
            << "2"
            << "box = 2";
        // The text "a" and the CDATA section are joined and the comment between them is dropped.
        // Placeholders inside CDATA are filled as well, so with a red value of 0.5 the stored text
        // "a<{r}>" is written as "a<0.5>".
        QTest::newRow("text and CDATA, comments skipped")
            << QByteArray("<substitution name=\"box\">a<!-- c --><![CDATA[<{r}>]]>"
                          "</substitution>")
            << ""
            << "a<0.5>"
            << "box = a<{r}>";
    }

    void keys() {
        QFETCH(QByteArray, body);
        QFETCH(QString, primitiveClass);
        QFETCH(QString, output);
        QFETCH(QString, infoLine);
        LogRecorder log;
        TemplateExporter renderer(substitutions(body));
        QVERIFY2(log.contains(infoLine), qPrintable(log.lines.join('\n')));
        renderer.setColor({0.5f, 0.5f, 0.5f});
        renderer.setAlpha(1.0);
        if (output.isNull()) {
            // The key "box::" is never looked up: a box without a class asks for "box".
            QCOMPARE(thrownMessage([&] { renderer.drawBox(origin, ex, ey, ez, primitiveClass); }),
                     QStringLiteral("Template error: the primitive 'box' is not defined."));
            return;
        }
        renderer.drawBox(origin, ex, ey, ez, primitiveClass);
        QCOMPARE(renderer.output(), output);
    }

    // A box drawn with a class needs the entry for exactly that class. The plain `box` entry is
    // not used in its place, and the failed call adds nothing to the output.
    void classKeyHasNoFallback() {
        TemplateExporter renderer(substitutions("<substitution name=\"box\">b</substitution>"));
        QCOMPARE(thrownMessage([&] { renderer.drawBox(origin, ex, ey, ez, "shiny"); }),
                 QStringLiteral("Template error: the primitive 'box::shiny' is not defined."));
        QCOMPARE(renderer.output(), QString());
    }

    // One counter serves all kinds, and it advances when a text that contains {uid} is written. In
    // the second row the sphere has no {uid}, so it takes no number and the next box is Box1, not
    // Box2.
    void uidCounterIsSharedAcrossKinds_data() {
        QTest::addColumn<QByteArray>("sphere");
        QTest::addColumn<QString>("output");
        QTest::newRow("sphere with uid") << QByteArray("{uid} ") << "Box0 Sphere1 Box2 ";
        QTest::newRow("sphere without uid") << QByteArray("s ") << "Box0 s Box1 ";
    }

    void uidCounterIsSharedAcrossKinds() {
        QFETCH(QByteArray, sphere);
        QFETCH(QString, output);
        TemplateExporter renderer(substitutions("<substitution name=\"box\">{uid} </substitution>"
                                                "<substitution name=\"sphere\">" +
                                                sphere + "</substitution>"));
        renderer.drawBox(origin, ex, ey, ez, QString());
        renderer.drawSphere(origin, 1.0f, QString());
        renderer.drawBox(origin, ex, ey, ez, QString());
        QCOMPARE(renderer.output(), output);
    }

    // Each row draws one primitive of `kind` at fixed coordinates with colour (0.25, 0.5, 1) and
    // alpha 0.3. A placeholder that the kind does not fill must stay in the output as written.
    void placeholders_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("output");

        // Holds placeholders of several kinds at once, so that each row shows both what its kind
        // fills and what it leaves alone.
        const QString all = "{matrix}|{uid}|{r}|{g}|{b}|{alpha}|{oneminusalpha}|{x1}|{y1}|{z1}|"
                            "{x2}|{y2}|{z2}|{x}|{y}|{z}|{cx}|{cy}|{cz}|{rad}";
        // The matrix is written as the three edges, each followed by 0, and then the corner
        // followed by 1, so the translation 1 2 3 stands in places 13 to 15. {oneminusalpha} is 1
        // - 0.3 = 0.7.
        QTest::newRow("box") << "box" << all
                             << "1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1|Box0|0.25|0.5|1|0.3|0.7|{x1}|"
                                "{y1}|{z1}|{x2}|{y2}|{z2}|{x}|{y}|{z}|{cx}|{cy}|{cz}|{rad}";
        QTest::newRow("grid") << "grid" << all
                              << "1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1|Grid0|0.25|0.5|1|0.3|0.7|{x1}|"
                                 "{y1}|{z1}|{x2}|{y2}|{z2}|{x}|{y}|{z}|{cx}|{cy}|{cz}|{rad}";
        QTest::newRow("line") << "line" << all
                              << "{matrix}|Line0|0.25|0.5|1|0.3|0.7|1|2|3|-4|0.1|1e-07|{x}|{y}|"
                                 "{z}|{cx}|{cy}|{cz}|{rad}";
        QTest::newRow("dot") << "dot" << all
                             << "{matrix}|Dot0|0.25|0.5|1|0.3|0.7|{x1}|{y1}|{z1}|{x2}|{y2}|{z2}|"
                                "1|2|3|{cx}|{cy}|{cz}|{rad}";
        QTest::newRow("sphere") << "sphere" << all
                                << "{matrix}|Sphere0|0.25|0.5|1|0.3|0.7|{x1}|{y1}|{z1}|{x2}|"
                                   "{y2}|{z2}|{x}|{y}|{z}|1|2|3|1.23457";
        // d1, d2 and d3 are the three edge vectors and b is the corner: the same numbers as in the
        // matrix, but available one by one.
        QTest::newRow("box placement numbers")
            << "box"
            << "{d1x} {d1y} {d1z}|{d2x} {d2y} {d2z}|{d3x} {d3y} {d3z}|{bx} {by} {bz}"
            << "1 0 0|0 1 0|0 0 1|1 2 3";
        QTest::newRow("grid placement numbers") << "grid"
                                                << "{d2y} {bz} {x0}"
                                                << "1 3 {x0}";
        // Corners 0 to 3 go round the start face: base, base + first edge, base + both edges, base
        // + second edge. Corners 4 to 7 do the same for the end face. With start (1, 2, 3) and
        // unit edges in x and y this gives 1 2 3, 2 2 3, 2 3 3 and 1 3 3. A mesh has no matrix, so
        // that placeholder stays.
        QTest::newRow("mesh")
            << "mesh"
            << "{uid}|{x0} {y0} {z0}|{x1} {y1} {z1}|{x2} {y2} {z2}|{x3} {y3} {z3}|"
               "{x4} {y4} {z4}|{x5} {y5} {z5}|{x6} {y6} {z6}|{x7} {y7} {z7}|"
               "{r} {g} {b} {alpha} {oneminusalpha}|{matrix}{d1x}{x}{cx}"
            << "Mesh0|1 2 3|2 2 3|2 3 3|1 3 3|0 0 5|0 0 6|0 2 6|0 2 5|0.25 0.5 1 0.3 0.7|"
               "{matrix}{d1x}{x}{cx}";
        QTest::newRow("other kinds keep placement and corner placeholders") << "sphere"
                                                                            << "{d1x}{bx}{x0}{z7}"
                                                                            << "{d1x}{bx}{x0}{z7}";
        // With x = 1, "{{x}}" becomes "{1}" because only the inner braces form a placeholder.
        // "{X}" and the unclosed "{x" are copied as they are.
        QTest::newRow("every occurrence, case-sensitive, stray braces") << "dot"
                                                                        << "{x}{x} {X} {{x}} {x"
                                                                        << "11 {X} {1} {x";
    }

    void placeholders() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, output);
        // The CDATA section passes the text through the XML reader unchanged, whatever characters
        // a row contains.
        const QByteArray body = "<substitution name=\"" + kind.toUtf8() + "\"><![CDATA[" +
                                text.toUtf8() + "]]></substitution>";
        TemplateExporter renderer(substitutions(body));
        renderer.setColor({0.25f, 0.5f, 1.0f});
        renderer.setAlpha(0.3);
        // The last branch draws a sphere for every name not listed before it, so a new kind needs
        // its own branch here or its row will test a sphere.
        if (kind == "box")
            renderer.drawBox(origin, ex, ey, ez, QString());
        else if (kind == "grid")
            renderer.drawGrid(origin, ex, ey, ez, QString());
        else if (kind == "line")
            renderer.drawLine(origin, Float3(-4.0f, 0.1f, 1e-7f), QString());
        else if (kind == "dot")
            renderer.drawDot(origin, QString());
        else if (kind == "mesh")
            // Start: the unit square at (1, 2, 3) in the x-y plane; end: at (0, 0, 5) in y-z.
            renderer.drawMesh(origin, ex, ey, Float3(0, 0, 5), ez, Float3(0, 2, 0), QString());
        else
            renderer.drawSphere(origin, 1.2345678f, QString());
        QCOMPARE(renderer.output(), output);
    }

    // The end text frames the scene: the box around everything written before it, its
    // centre and the radius of the sphere through its corners, then the sphere to frame,
    // around the solids alone when there are any. Only the end text fills them.
    void sceneBoundsInEnd_data() {
        // `build` lists the primitives to draw, separated by spaces. The output ends with the
        // scene's centre, radius, minimum and maximum, followed by the centre and radius of the
        // frame. The begin and line texts contain {radius} too and must keep it unfilled.
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("output");
        // With nothing drawn, all the values are 0, so an empty scene puts no infinities or nan
        // into the file.
        QTest::newRow("empty scene") << ""
                                     << "B{radius}|0 0 0|0|0 0 0|0 0 0|0 0 0 0";
        // The box spans 1 2 3 to 2 3 4. The radius is half its diagonal, sqrt(3) / 2 = 0.866025,
        // and the frame is the same because the box is a solid.
        QTest::newRow("box")
            << "box"
            << "B{radius}|Box|1.5 2.5 3.5|0.866025|1 2 3|2 3 4|1.5 2.5 3.5 0.866025";
        // A radius of -2 counts as 2, giving bounds from -1 0 1 to 3 4 5. The scene radius goes
        // through the corners of these bounds, half of sqrt(48) = 3.4641, and is therefore larger
        // than the sphere's own radius.
        QTest::newRow("sphere, negative radius")
            << "sphere"
            << "B{radius}|Sphere|1 2 3|3.4641|-1 0 1|3 4 5|1 2 3 3.4641";
        // A line and a dot are not solids, so the frame falls back to the whole scene: x from -4
        // to 1 gives the centre -1.5 and the radius 2.5.
        QTest::newRow("line and dot") << "line dot"
                                      << "B{radius}|Line{radius}|Dot|-1.5 2 3|2.5|-4 2 3|1 2 3|"
                                         "-1.5 2 3 2.5";
        QTest::newRow("mesh") << "mesh"
                              << "B{radius}|Mesh|1 1 4|1.73205|0 0 3|2 2 5|1 1 4 1.73205";
        // The infinite dot is still written, hence two "|Dot", but the bounds stay at the first
        // dot. Had it been counted, the centre and radius would no longer be finite.
        QTest::newRow("non-finite point left out") << "dot infinite"
                                                   << "B{radius}|Dot|Dot|1 2 3|0|1 2 3|1 2 3|"
                                                      "1 2 3 0";
        // A far dot and a grid widen the scene's box but not the frame around the box.
        QTest::newRow("solid framed without far marks")
            << "far box grid"
            << "B{radius}|Dot|Box|Grid|-48.5 2.5 3.5|50.505|-99 2 3|2 3 4|1.5 2.5 3.5 0.866025";
    }

    void sceneBoundsInEnd() {
        QFETCH(QString, build);
        QFETCH(QString, output);
        TemplateExporter renderer(
            substitutions("<substitution name=\"begin\">B{radius}</substitution>"
                          "<substitution name=\"box\">|Box</substitution>"
                          "<substitution name=\"sphere\">|Sphere</substitution>"
                          "<substitution name=\"line\">|Line{radius}</substitution>"
                          "<substitution name=\"dot\">|Dot</substitution>"
                          "<substitution name=\"mesh\">|Mesh</substitution>"
                          "<substitution name=\"grid\">|Grid</substitution>"
                          "<substitution name=\"end\">|{centerx} {centery} {centerz}|{radius}|"
                          "{minx} {miny} {minz}|{maxx} {maxy} {maxz}|{framecenterx} "
                          "{framecentery} {framecenterz} {frameradius}</substitution>"));
        renderer.begin();
        // Skipping empty parts matters for the empty scene: splitting an empty string would
        // otherwise yield one empty name, which would end up in the last branch and draw a mesh.
        const QStringList kinds = build.split(' ', Qt::SkipEmptyParts);
        for (const QString& kind : kinds) {
            if (kind == "box")
                renderer.drawBox(origin, ex, ey, ez, QString());
            else if (kind == "sphere")
                renderer.drawSphere(origin, -2.0f, QString());
            else if (kind == "line")
                renderer.drawLine(origin, Float3(-4, 2, 3), QString());
            else if (kind == "dot")
                renderer.drawDot(origin, QString());
            else if (kind == "far")
                renderer.drawDot(Float3(-99, 2, 3), QString());
            else if (kind == "grid")
                renderer.drawGrid(Float3(-5, 2, 3), ex, ey, ez, QString());
            else if (kind == "infinite")
                renderer.drawDot(Float3(std::numeric_limits<float>::infinity(), 0, 0), QString());
            else
                renderer.drawMesh(Float3(0, 0, 3), ex, ey, Float3(0, 0, 5), 2 * ex, 2 * ey,
                                  QString());
        }
        renderer.end();
        QCOMPARE(renderer.output(), output);
    }

    // "{translucent}" lets a template pick a see-through surface for a primitive whose alpha
    // is below 1 (e.g. by naming one of two shaders), since templates have no conditions.
    void translucentFlag_data() {
        // The flag is 1 for every alpha below 1, however close, as the row with 0.999 shows, and 0
        // at exactly 1.
        QTest::addColumn<double>("alpha");
        QTest::addColumn<QString>("output");
        QTest::newRow("opaque") << 1.0 << "B0 L0 D0 S0 M0";
        QTest::newRow("nearly opaque") << 0.999 << "B1 L1 D1 S1 M1";
        QTest::newRow("clear") << 0.0 << "B1 L1 D1 S1 M1";
    }

    void translucentFlag() {
        QFETCH(double, alpha);
        QFETCH(QString, output);
        TemplateExporter renderer(
            substitutions("<substitution name=\"box\">B{translucent}</substitution>"
                          "<substitution name=\"line\"> L{translucent}</substitution>"
                          "<substitution name=\"dot\"> D{translucent}</substitution>"
                          "<substitution name=\"sphere\"> S{translucent}</substitution>"
                          "<substitution name=\"mesh\"> M{translucent}</substitution>"));
        // Alpha is state of the renderer: set once, it applies to all five primitives drawn
        // afterwards.
        renderer.setAlpha(alpha);
        renderer.drawBox(origin, ex, ey, ez, QString());
        renderer.drawLine(origin, Float3(-4, 2, 3), QString());
        renderer.drawDot(origin, QString());
        renderer.drawSphere(origin, 1.0f, QString());
        renderer.drawMesh(origin, ex, ey, Float3(0, 0, 5), ez, ey, QString());
        QCOMPARE(renderer.output(), output);
    }

    // Covers the number format inside a matrix. Six significant digits are kept, 100000 stays in
    // plain form while 1e6 switches to an exponent, and 1234567 is rounded to 1.23457e+06.
    void matrixText() {
        TemplateExporter renderer(substitutions("<substitution name=\"box\">{matrix}"
                                                "</substitution>"));
        renderer.drawBox(Float3(-0.5f, 1e6f, 1234567.0f), Float3(0.1f, -2.5f, 0),
                         Float3(0, 1.0f / 3.0f, 0), Float3(1e-5f, 0, 100000.0f), QString());
        QCOMPARE(renderer.output(),
                 QStringLiteral("0.1 -2.5 0 0 0 0.333333 0 0 1e-05 0 100000 0 -0.5 1e+06 "
                                "1.23457e+06 1"));
    }

    // Numbers must read exactly as QString::number(value, 'g', 6) writes them; the renderer
    // formats them its own, faster way. Alpha passes a double through untouched, a dot's
    // coordinates a float.
    void numbersAsQtWritesThem_data() {
        QTest::addColumn<double>("value");
        // These sit where the format changes or rounding carries over: 0.0001 is still plain but
        // 1e-5 gets an exponent, and 999999.4 gives 999999 while 999999.5 carries to 1e+06.
        // 4.9e-324 is the smallest positive double, and 1e-40 is below the normal range of a
        // float.
        const double values[] = {0.3,       -0.0,       1e-5,         0.0001,     123456.5,
                                 999999.5,  999999.4,   1e6,          2.5,        0.1234565,
                                 100000,    1e300,      4.9e-324,     1e-40,      -65536.25,
                                 1.0000005, 0.00012345, 3.4028235e38, 16777217.0, -7.5e-7};
        // Row names use 17 digits so that close values stay distinct; with six, 999999.5 and 1e6
        // would both be named 1e+06.
        for (double v : values)
            QTest::newRow(qPrintable(QString::number(v, 'g', 17))) << v;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("nan") << nan;
        QTest::newRow("nan with its sign bit set") << std::copysign(nan, -1.0);
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
    }

    void numbersAsQtWritesThem() {
        QFETCH(double, value);
        TemplateExporter renderer(
            substitutions("<substitution name=\"dot\">{alpha} {x}</substitution>"));
        renderer.setAlpha(value);
        renderer.drawDot(Float3(float(value), 0, 0), QString());
        // The second number is narrowed to float and widened again before formatting, because the
        // coordinate has lost that precision by the time it is written.
        QCOMPARE(renderer.output(), QString::number(value, 'g', 6) + QLatin1Char(' ') +
                                        QString::number(double(float(value)), 'g', 6));
    }

    void numbersAsQtWritesThemForRandomBits() {
        TemplateExporter renderer(substitutions("<substitution name=\"dot\">{alpha} {x}|"
                                                "</substitution>"));
        // The fixed seed gives the same sequence in each run, so a mismatch can be reproduced.
        QRandomGenerator random(7);
        QString expected;
        for (int i = 0; i < 200000; ++i) {
            const quint64 bits = random.generate64();
            double d;
            float f;
            // Copying raw bits reaches values that ordinary arithmetic rarely gives, such as
            // subnormals, infinities and nan. The float takes the first four bytes of the same 64
            // bits.
            std::memcpy(&d, &bits, sizeof d);
            std::memcpy(&f, &bits, sizeof f);
            renderer.setAlpha(d);
            renderer.drawDot(Float3(f, 0, 0), QString());
            expected += QString::number(d, 'g', 6) + QLatin1Char(' ') +
                        QString::number(double(f), 'g', 6) + QLatin1Char('|');
        }
        QCOMPARE(renderer.output(), expected);
    }

    // Floats whose seventh digit is an exact 5 sit on a tie, which Qt rounds away from zero;
    // binary fractions in these ranges are full of them.
    void numbersAsQtWritesThemOnTies() {
        TemplateExporter renderer(substitutions("<substitution name=\"dot\">{x}|</substitution>"));
        QString expected;
        // The steps are powers of two, so the values land on exact ties: 100000.5 must become
        // 100001, and -1.015625 must become -1.01563. The first two ranges also cross a power of
        // ten, where the number of digits before the point changes.
        const struct {
            float from, to, step;
        } ranges[] = {{99990.0f, 140000.0f, 0.5f},
                      {9999.0f, 14000.0f, 0.125f},
                      {0.99f, 1.3f, 1.0f / 65536},
                      {-2.0f, -1.0f, 1.0f / 32768}};
        for (const auto& range : ranges)
            for (float f = range.from; f < range.to; f += range.step) {
                renderer.drawDot(Float3(f, 0, 0), QString());
                expected += QString::number(double(f), 'g', 6) + QLatin1Char('|');
            }
        QCOMPARE(renderer.output(), expected);
    }

    // Each dot adds 10 characters. Two make 20, which fits into 25, and the third would make 30,
    // so it is that draw call that throws and not a later end().
    void outputSizeIsBounded() {
        TemplateExporter renderer(substitutions("<substitution name=\"dot\">0123456789"
                                                "</substitution>"));
        renderer.setMaxOutputSize(25);
        renderer.drawDot(origin, QString());
        renderer.drawDot(origin, QString());
        QCOMPARE(thrownMessage([&] { renderer.drawDot(origin, QString()); }),
                 QStringLiteral("The export is larger than 25 characters. Use 'Set MaxObjects' "
                                "to build fewer objects."));
    }

    // Without any mesh entry meshes are left out and counted; with one, a missing class
    // entry fails like any other kind's.
    void meshesWithoutEntry_data() {
        QTest::addColumn<QByteArray>("meshEntry");
        QTest::addColumn<int>("meshes");
        QTest::addColumn<QString>("warning"); // empty: none
        QTest::addColumn<QString>("error");   // empty: none
        QTest::newRow("none drawn") << QByteArray() << 0 << QString() << QString();
        QTest::newRow("one") << QByteArray() << 1
                             << "1 mesh was not exported: the template has no 'mesh' entry."
                             << QString();
        QTest::newRow("twelve") << QByteArray() << 12
                                << "12 meshes were not exported: the template has no 'mesh' "
                                   "entry."
                                << QString();
        // An entry for any class counts as a mesh entry. The mesh is then no longer left out
        // quietly: drawn without a class it asks for "mesh", which is undefined, and fails.
        QTest::newRow("only a class entry")
            << QByteArray("<substitution name=\"mesh\" type=\"a\">m</substitution>") << 1
            << QString() << "Template error: the primitive 'mesh' is not defined.";
    }

    void meshesWithoutEntry() {
        QFETCH(QByteArray, meshEntry);
        QFETCH(int, meshes);
        QFETCH(QString, warning);
        QFETCH(QString, error);
        TemplateExporter renderer(substitutions(
            "<substitution name=\"begin\">[</substitution><substitution name=\"end\">]"
            "</substitution><substitution name=\"dot\">{uid};</substitution>" +
            meshEntry));
        // Created after the template has been read, so the lines logged for its entries are not
        // recorded and the check at the end sees what drawing and end() log.
        LogRecorder log;
        renderer.begin();
        renderer.drawDot(origin, QString());
        QString thrown;
        for (int i = 0; i < meshes && thrown.isEmpty(); ++i)
            thrown = thrownMessage([&] { renderer.drawMesh(origin, ex, ey, origin, ex, ey, {}); });
        QCOMPARE(thrown, error);
        if (!error.isEmpty())
            return;
        // The dot after the left-out meshes must be Dot1, which shows that a mesh without an entry
        // uses up no uid.
        renderer.drawDot(origin, QString());
        renderer.end();
        QCOMPARE(renderer.output(), QStringLiteral("[Dot0;Dot1;]"));
        // The omissions are reported as one summary with the count, not one line per mesh, and the
        // same text must appear in the log.
        QCOMPARE(renderer.omissions(), warning.isEmpty() ? QStringList() : QStringList{warning});
        QCOMPARE(log.contains(warning), !warning.isEmpty());
    }

    // Streamed text is the collected text, written to the device by end() at the latest,
    // and has no size bound.
    void streamsIntoDevice() {
        // The entity at the end of the box text is a character that takes two bytes in UTF-8, so
        // the comparison also covers the encoding, including at the joins between slices.
        const QString name = substitutions(
            "<substitution name=\"begin\">[</substitution><substitution name=\"end\">]"
            "</substitution><substitution name=\"box\">{uid} {matrix} {r}&#xe9;</substitution>");
        auto draw = [](TemplateExporter& renderer) {
            renderer.begin();
            for (int i = 0; i < 30000; ++i) {
                renderer.setColor(Float3(float(i) / 30000.0f, 0, 0));
                renderer.drawBox(Float3(float(i), 0, 0), ex, ey, ez, QString());
            }
            renderer.end();
        };
        TemplateExporter collecting(name);
        draw(collecting);
        QBuffer device;
        QVERIFY(device.open(QIODevice::WriteOnly));
        TemplateExporter streaming(name);
        streaming.setOutputDevice(&device);
        // A bound of 10 characters would stop the very first box if it applied to streaming. The
        // device is set before begin(), so the whole text goes to it and output() stays empty.
        streaming.setMaxOutputSize(10);
        draw(streaming);
        QCOMPARE(streaming.output(), QString());
        QVERIFY(device.data().size() > 1 << 20); // more than one slice
        QCOMPARE(QString::fromUtf8(device.data()), collecting.output());
    }

    void deviceFailureThrows() {
        // Refuses every write after the first few bytes, as a full disk would.
        class FullDisk : public QIODevice {
        public:
            qint64 readData(char*, qint64) override { return -1; }
            // Accepts data until `room` is used up, and may take less than it was given. The error
            // text is set by the next write after that, so the expected message appears only if
            // the renderer follows a short write with another one.
            qint64 writeData(const char*, qint64 size) override {
                if (room <= 0) {
                    setErrorString(QStringLiteral("No space left on device"));
                    return -1;
                }
                const qint64 taken = qMin(room, size);
                room -= taken;
                return taken;
            }
            qint64 room = 100;
        };
        FullDisk disk;
        QVERIFY(disk.open(QIODevice::WriteOnly));
        TemplateExporter renderer(substitutions("<substitution name=\"begin\">B</substitution>"
                                                "<substitution name=\"end\">E</substitution>"
                                                "<substitution name=\"dot\">{x}</substitution>"));
        renderer.setOutputDevice(&disk);
        renderer.begin();
        QString thrown;
        // Text is gathered before it goes to the device, so the failure may come from a draw call
        // or from end(), and both are inside the try block. Catching OutputError directly also
        // checks the type of the exception.
        try {
            // Each dot writes a single character, "1", so a large number of them is needed to
            // produce output far beyond the 100 bytes the device accepts.
            for (int i = 0; i < 2000000; ++i)
                renderer.drawDot(origin, QString());
            renderer.end();
        } catch (const Tesserin::Export::Template::OutputError& e) {
            thrown = e.message();
        }
        QCOMPARE(thrown, QStringLiteral("No space left on device"));
    }

    // The mesh between the two dots has no entry and leaves no trace in the text, and the output
    // consists of the begin text, the primitives in drawing order and the end text, with nothing
    // added between them.
    void outputIsBeginPrimitivesEnd() {
        TemplateExporter renderer(substitutions(
            "<substitution name=\"begin\">[</substitution><substitution name=\"end\">]"
            "</substitution><substitution name=\"dot\">{uid};</substitution>"));
        renderer.begin();
        renderer.drawDot(origin, QString());
        renderer.drawMesh(origin, ex, ey, origin, ex, ey, QString());
        renderer.drawDot(origin, QString());
        renderer.end();
        QCOMPARE(renderer.output(), QStringLiteral("[Dot0;Dot1;]"));
        QCOMPARE(renderer.renderCommandName(), QStringLiteral("template"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// after it because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestTemplateExporter)
#include "tst_templateexporter.moc"
