// The window's "Export mesh..." command: the current script built and written as a mesh
// file through the window's file dialog, with the same refusals as the other exports.

#include "gui/window/MainWindow.h"

#include "../export/MeshFiles.h"
#include "../support/LogRecorder.h"
#include "WindowTestKit.h"

#include <QAction>
#include <QJsonArray>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

using namespace Tesserin::Gui;

// Exports through the real menu action: a test puts its script into the current editor, queues the
// answers for the file dialog and the question boxes, and triggers the export. It then checks
// three things: what was asked, what was logged, and what stands in the scratch folder. Answers
// must be queued before exportMesh, which asks while it runs.
class TestMeshExport : public QObject, public WindowFixture {
    Q_OBJECT

    void startWithScript(const QString& script) {
        startWindow();
        auto* stack = window->findChild<QStackedWidget*>("editorStack");
        // A missing stack gives a null editor, so the check below reports it instead of the test
        // crashing here.
        auto* editor = stack ? qobject_cast<QTextEdit*>(stack->currentWidget()) : nullptr;
        QVERIFY(editor);
        editor->setPlainText(script);
    }
    // The tests read the file and the log right after this call, so the export has to be finished
    // when trigger returns.
    void exportMesh() { window->findChild<QAction*>("actionExportMesh")->trigger(); }

private slots:
    // Gives the window a default script and the folders its menus look for, so that it starts with
    // an open tab.
    void init() {
        scratch = std::make_unique<Scratch>();
        QVERIFY(scratch->isValid());
        QVERIFY(scratch->write("Examples/Default.vn", "box\n"));
        QVERIFY(scratch->makeFolder("Misc"));
    }
    void cleanup() {
        closeWindow();
        scratch.reset();
    }

    void exportWritesTheBuild() {
        startWithScript("10 * { x 2 } box\n");
        dialogs->fileAnswers << "boxes.stl";
        LogRecorder log;
        exportMesh();
        QCOMPARE(dialogs->asked.size(), 1);
        QCOMPARE(dialogs->asked[0].caption, QString("Export Mesh"));
        // The proposed name is that of the default format; the answer "boxes.stl" then decides the
        // format by its extension.
        QCOMPARE(dialogs->asked[0].text, QString("output.glb"));
        for (const char* pattern : {"*.glb", "*.gltf", "*.ply", "*.obj", "*.stl"})
            QVERIFY(dialogs->asked[0].filter.contains(pattern));
        // A binary STL file has an 80-byte header, a 4-byte count and 50 bytes per triangle. Ten
        // boxes of 12 triangles make 120, so 84 + 6000 = 6084 bytes.
        QCOMPARE(QFileInfo(scratch->path("boxes.stl")).size(), 84 + 120 * 50);
        const QStringList expected{"Starting Mesh Export: boxes.stl",
                                   "Random seed: 1",
                                   "Building....",
                                   "Writing to file: " + scratch->path("boxes.stl"),
                                   "Exported 120 triangles, 0 line segments and 0 points.",
                                   "File saved.",
                                   "Done..."};
        // Each search starts at the line found before, so the lines must come in this order, while
        // others may stand between them.
        qsizetype at = 0;
        for (const QString& line : expected) {
            at = log.lines.indexOf(line, at);
            QVERIFY2(at >= 0, qPrintable(line + " missing from:\n" + log.lines.join("\n")));
        }
    }

    // File > Mesh up axis: the format's own axis by default, or one for every format, kept.
    void upAxisFromTheMenu() {
        startWithScript("{ y 5 } box\n");
        // Exports under the given name and returns the largest x, y and z found, each on its own
        // and not as one vertex. A file without triangles leaves -1e9, which fails the checks
        // below.
        auto highest = [&](const QString& name) {
            dialogs->fileAnswers << name;
            exportMesh();
            Float3 top(-1e9f, -1e9f, -1e9f);
            for (const StlTriangle& t : parseStl(readBytes(scratch->path(name))))
                for (const Float3& v : t.vertices)
                    top = Float3(std::max(top.x, v.x), std::max(top.y, v.y), std::max(top.z, v.z));
            return top;
        };
        // The script lifts the box by 5 along y. With the format's own axis the lift shows up in
        // z, so STL is written with z up.
        QVERIFY(highest("own.stl").z > 5.0f);
        auto* menu = window->findChild<QMenu*>("menuMeshUpAxis");
        QVERIFY(menu);
        const QList<QAction*> choices = menu->actions();
        QCOMPARE(choices.size(), 3);
        QVERIFY(choices[0]->isChecked());
        choices[1]->trigger(); // y up
        // With y up chosen, the same lift stays in y.
        QVERIFY(highest("y.stl").y > 5.0f);
        closeWindow();
        startWindow();
        // The old menu went with the old window, so it is looked up again. The choice must have
        // been stored outside the window to be checked here.
        menu = window->findChild<QMenu*>("menuMeshUpAxis");
        QVERIFY(menu && menu->actions()[1]->isChecked());
    }

    // File > Instance glTF boxes: off by default; checked, a glTF export draws its boxes as
    // instances of one box, and stays so.
    void instancingFromTheMenu() {
        startWithScript("3 * { x 2 } box\n");
        // Reads the JSON part of the exported file. Without an "extensionsUsed" entry the array is
        // empty, so a plain export gives false.
        auto instanced = [&](const QString& name) {
            dialogs->fileAnswers << name;
            exportMesh();
            return parseGlb(readBytes(scratch->path(name)))
                .json["extensionsUsed"]
                .toArray()
                .contains("EXT_mesh_gpu_instancing");
        };
        auto* action = window->findChild<QAction*>("actionMeshInstancing");
        QVERIFY(action && action->isCheckable() && !action->isChecked());
        QVERIFY(!instanced("plain.glb"));
        // Triggering a checkable action flips it, here from off to on.
        action->trigger();
        QVERIFY(instanced("instanced.glb"));
        closeWindow();
        startWindow();
        action = window->findChild<QAction*>("actionMeshInstancing");
        QVERIFY(action && action->isChecked());
    }

    // A name without an extension takes the format chosen in the dialog, as Save As adds
    // ".vn"; replacing an existing file of that name is asked first.
    void nameWithoutExtensionTakesTheChosenFormat_data() {
        QTest::addColumn<QString>("filter"); // empty: the dialog's first entry
        QTest::addColumn<QString>("written");
        QTest::newRow("first entry") << ""
                                     << "scene.glb";
        QTest::newRow("PLY") << "PLY binary (*.ply)"
                             << "scene.ply";
        QTest::newRow("STL") << "STL binary, triangles only (*.stl)"
                             << "scene.stl";
    }
    void nameWithoutExtensionTakesTheChosenFormat() {
        QFETCH(QString, filter);
        QFETCH(QString, written);
        startWithScript("box\n");
        dialogs->fileAnswers << "scene";
        if (!filter.isEmpty())
            dialogs->filterAnswers << filter;
        LogRecorder log;
        exportMesh();
        QVERIFY2(log.contains("File saved."), qPrintable(log.lines.join("\n")));
        // The pattern also matches a bare "scene" and leftovers beginning with that name, so
        // exactly one completed file may exist.
        QCOMPARE(QDir(scratch->path(".")).entryList({"scene*"}, QDir::Files), QStringList{written});
        QCOMPARE(dialogs->asked.size(), 1);

        // Again: the completed name exists now, and the answer No keeps it.
        QVERIFY(scratch->write(written, "old scene"));
        dialogs->fileAnswers << "scene";
        if (!filter.isEmpty())
            dialogs->filterAnswers << filter;
        dialogs->boxAnswers << QMessageBox::No;
        exportMesh();
        // One dialog from the first export, then the second file dialog and the question, which is
        // therefore at index 2. It names the completed file, such as scene.ply, not the typed
        // "scene".
        QCOMPARE(dialogs->asked.size(), 3);
        QCOMPARE(dialogs->asked[2].text, written + " already exists.\nDo you want to replace it?");
        QCOMPARE(readFile(scratch->path(written)), QString("old scene"));
    }

    void refusals_data() {
        QTest::addColumn<QString>("answer"); // empty: cancelled
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("logged");
        QTest::newRow("cancelled") << ""
                                   << "box" << QStringList{"User cancelled."};
        QTest::newRow("not a mesh extension")
            << "scene.pov"
            << "box"
            << QStringList{"Invalid mesh extension.",
                           "File must be one of the following types: glb,gltf,ply,obj,stl"};
        // The entry for all formats names no single extension to add, so the bare name is refused
        // like a wrong one.
        QTest::newRow("no extension, all formats")
            << "scene"
            << "box"
            << QStringList{"Invalid mesh extension.",
                           "File must be one of the following types: glb,gltf,ply,obj,stl"};
        QTest::newRow("script error") << "scene.glb"
                                      << "rule {" << QStringList{"Parsing..."};
    }
    void refusals() {
        QFETCH(QString, answer);
        QFETCH(QString, script);
        QFETCH(QStringList, logged);
        startWithScript(script);
        if (!answer.isEmpty())
            dialogs->fileAnswers << answer;
        // Set for each row, but it matters just for the name without an extension.
        dialogs->filterAnswers << "All mesh files (*.glb *.gltf *.ply *.obj *.stl)";
        LogRecorder log;
        exportMesh();
        // The listed lines must be there, but others may be too: a script error also logs its own
        // message.
        for (const QString& line : logged)
            QVERIFY2(log.contains(line), qPrintable(log.lines.join("\n")));
        QVERIFY(!log.contains("File saved."));
        QCOMPARE(QDir(scratch->path(".")).entryList({"scene.*"}, QDir::Files), QStringList());
    }

    void noOpenTab() {
        startWindow();
        auto* tabs = window->findChild<QTabBar*>("scriptTabBar");
        // No answers are queued, so this relies on an unchanged tab closing without a question;
        // the last check confirms that none was asked.
        while (tabs->count() > 0)
            QVERIFY(QMetaObject::invokeMethod(window, "closeTab"));
        LogRecorder log;
        exportMesh();
        QCOMPARE(log.lines, QStringList{"No open tab"});
        QVERIFY(dialogs->asked.isEmpty());
    }

    void unwritableFileIsReportedAndOldFileKept() {
        // A hundred spheres need far more than the 1024 bytes allowed below, so writing fails
        // partway.
        startWithScript("100 * { x 1 } sphere\n");
        QVERIFY(scratch->write("scene.glb", "old scene"));
        dialogs->fileAnswers << "scene.glb";
        {
            // The braces end the limit right after the export, before the checks read files again.
            FileSizeLimit limit(1024);
            exportMesh();
        }
        QCOMPARE(dialogs->asked.size(), 2);
        QCOMPARE(dialogs->asked[1].kind, QString("box"));
        // Just the start is compared, because the reason after the line break comes from the
        // system.
        QVERIFY2(dialogs->asked[1].text.startsWith("Cannot write file scene.glb:\n"),
                 qPrintable(dialogs->asked[1].text));
        QCOMPARE(readFile(scratch->path("scene.glb")), QString("old scene"));
        // No partly written file named after the target may be left beside it.
        QCOMPARE(QDir(scratch->path(".")).entryList({"scene.glb.*"}, QDir::Files), QStringList());
    }

    // Told before the build: the script here would take long.
    void missingFolderIsReportedBeforeTheBuild() {
        // 200 x 200 x 100 makes four million boxes.
        startWithScript("200 * { x 1 } 200 * { y 1 } 100 * { z 1 } box\n");
        dialogs->fileAnswers << "missing/scene.glb";
        LogRecorder log;
        exportMesh();
        QCOMPARE(dialogs->asked.size(), 2);
        QCOMPARE(dialogs->asked[1].text,
                 QString("Cannot write file missing/scene.glb:\nNo such file or directory."));
        // The whole log is compared: with no "Building...." line after the first, the refusal came
        // before any building.
        QCOMPARE(log.lines, QStringList{"Starting Mesh Export: missing/scene.glb"});
    }
};

// Supplies main with an application object and runs the private slots as tests, apart from init,
// cleanup and the _data functions, which Qt Test calls around them.
QTEST_MAIN(TestMeshExport)
#include "tst_meshexport.moc"
