// The window's template export (clipboard and file) and its screenshot command, under a
// display with OpenGL. The clipboard text is compared with what tesserin-cli writes for the
// same script, template and seed.

#include "export/picture/CameraText.h"
#include "export/picture/PictureMetadata.h"
#include "gui/view/EngineWidget.h"
#include "gui/window/MainWindow.h"
#include "scene/ViewPresets.h"

#include "../support/LogRecorder.h"
#include "WindowTestKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QImageWriter>
#include <QPointer>
#include <QProcess>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

#include <memory>

using namespace Tesserin::Gui;
using Tesserin::Gui::EngineWidget;

namespace {

// Random choices, so that the seed shows in the output; boxes and spheres, so that the
// templates' snippets are used.
const QByteArray randomWalk = "set maxdepth 30\n"
                              "{ color #3080ff } walk\n"
                              "rule walk w 3 { { s 0.9 } box { x 1 rz 10 } walk }\n"
                              "rule walk w 1 { sphere { y 1 ry 40 hue 20 } walk }\n";

// Knows boxes only: a build with a sphere fails half-way.
const QByteArray boxesOnly = "<template>\n"
                             "<substitution name=\"begin\"><![CDATA[start\n]]></substitution>\n"
                             "<substitution name=\"box\"><![CDATA[box {uid}\n]]></substitution>\n"
                             "<substitution name=\"end\"><![CDATA[end\n]]></substitution>\n"
                             "</template>\n";

// A file that cannot be opened gives an empty array rather than a failure here, so init() would
// then write an empty template into the scratch folder.
QByteArray shipped(const QString& name) {
    QFile file(QStringLiteral(TESSERIN_SOURCE_ROOT "/Misc/") + name);
    return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether `expected` occur in `lines` in this order (other lines may come between).
bool inOrder(const QStringList& lines, const QStringList& expected) {
    // The position from which the next search starts. With lines a, b, a the expected a, a is
    // found at 0 and 2, while b, b is found at 1 and then no more, which gives false. indexOf
    // compares whole strings, so an expected entry must equal the full log line, trailing blanks
    // included.
    qsizetype at = 0;
    for (const QString& line : expected) {
        at = lines.indexOf(line, at);
        if (at < 0)
            return false;
        // Step past the match, or one log line could answer for two equal entries that follow each
        // other in the expected list.
        ++at;
    }
    return true;
}

} // namespace

// Drives the window the way a user does, through menu actions and invoked slots. Answers for the
// dialogs are queued in dialogs->fileAnswers and dialogs->boxAnswers before the command runs, and
// what the window asked is read back from dialogs->asked. Results are taken from the log, the
// clipboard, the view and the files in the scratch folder.
class TestExport : public QObject, public WindowFixture {
    Q_OBJECT

    QTextEdit* editor() const {
        // Looked up again on each call, because opening a tab changes the current page: after
        // that, editor() means the new tab's text. With no page in the stack the result is null.
        auto* stack = window->findChild<QStackedWidget*>("editorStack");
        return qobject_cast<QTextEdit*>(stack->currentWidget());
    }
    QSpinBox* seedBox() const { return window->findChild<QSpinBox*>("seedBox"); }
    EngineWidget* view() const { return window->findChild<EngineWidget*>("view"); }
    // The entry for `templateName` in the clipboard or the file submenu.
    QAction* templateEntry(const char* menuName, const QString& templateName) const {
        // An entry is recognised by the template file name in its data, not by its visible label.
        // The same template has an entry in both submenus, so the menu's object name decides
        // between clipboard and file.
        const auto* menu = window->findChild<QMenu*>(menuName);
        if (menu)
            for (QAction* action : menu->actions())
                if (action->data().toString() == templateName)
                    return action;
        // qFatal ends the whole test program, so callers can trigger the returned action without a
        // null check, and no return is needed after it.
        qFatal("no template entry %s", qPrintable(templateName));
    }
    void exportToClipboard(const QString& templateName) {
        templateEntry("menuTemplateClipboard", templateName)->trigger();
    }
    void exportToFile(const QString& templateName) {
        templateEntry("menuTemplateFile", templateName)->trigger();
    }
    void closeAllTabs() {
        auto* tabs = window->findChild<QTabBar*>("scriptTabBar");
        // The slot closes one tab per call, so the loop runs until the count is zero. If it could
        // not be invoked the count would not drop; QVERIFY then returns from this helper instead
        // of looping forever.
        while (tabs->count() > 0)
            QVERIFY(QMetaObject::invokeMethod(window, "closeTab"));
    }
    static QString clipboard() { return QApplication::clipboard()->text(); }

    // What tesserin-cli writes for the script through the shipped template.
    QString cliOutput(const QString& templateName, int seed) {
        QProcess cli;
        // init() writes the same bytes to script.vn as to Examples/Default.vn, and the template is
        // the scratch copy of the shipped one. Script, template and seed are therefore equal on
        // both sides of a comparison with the window.
        cli.start(TESSERIN_CLI, {"--quiet", "--template", scratch->path("Misc/" + templateName),
                                 "--seed", QString::number(seed), scratch->path("script.vn")});
        // waitForFinished is false both when the program did not start and when it ran longer than
        // a minute. The failure is returned as text, so that the caller's QCOMPARE fails and
        // prints the program's own error output.
        if (!cli.waitForFinished(60000) || cli.exitCode() != 0)
            return "<tesserin-cli failed: " + QString::fromUtf8(cli.readAllStandardError()) + ">";
        return QString::fromUtf8(cli.readAllStandardOutput());
    }

private slots:
    // Runs before each test function and each data row, so no row sees files or clipboard text of
    // another. The folder is filled here, before the test itself calls startWindow().
    void init() {
        scratch = std::make_unique<Scratch>();
        QVERIFY(scratch->isValid());
        QVERIFY(scratch->write("Examples/Default.vn", randomWalk));
        QVERIFY(scratch->write("script.vn", randomWalk));
        for (const char* name :
             {"povray.rendertemplate", "data.rendertemplate", "sunflow.rendertemplate"})
            QVERIFY(scratch->write(QString("Misc/") + name, shipped(name)));
        // Two templates made to fail in different ways: this one loads but has no entry for
        // spheres or meshes, the next is XML cut off inside a tag and cannot be read at all.
        QVERIFY(scratch->write("Misc/boxes.rendertemplate", boxesOnly));
        QVERIFY(scratch->write("Misc/broken.rendertemplate", "<template><substitution"));
        // A known marker: a test that still finds it at the end has shown that nothing was copied
        // in between.
        QApplication::clipboard()->setText("untouched");
    }
    void cleanup() {
        // The window goes before the folder, because its open script lies in there.
        closeWindow();
        scratch.reset();
    }

    void clipboardMatchesCli_data() {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<int>("seed");
        QTest::newRow("povray, seed 1") << "povray.rendertemplate" << 1;
        QTest::newRow("data, seed 7") << "data.rendertemplate" << 7;
        QTest::newRow("sunflow, seed 32768") << "sunflow.rendertemplate" << 32768;
    }
    // Same text as the command line, every time: exports never advance the seed, also with
    // auto increment on.
    void clipboardMatchesCli() {
        QFETCH(QString, templateName);
        QFETCH(int, seed);
        startWindow();
        seedBox()->setValue(seed);
        // With this on, an export that advanced the seed would show in the last comparison of the
        // seed box.
        window->findChild<QCheckBox*>("autoIncrementBox")->setChecked(true);

        // Recorded from here on, so that lines logged while the window started do not count.
        LogRecorder log;
        exportToClipboard(templateName);
        const QString first = clipboard();
        QCOMPARE(first, cliOutput(templateName, seed));
        // The first entry ends in a blank because a clipboard export has no file name to put
        // there; an export to a file logs the name after it.
        QVERIFY2(inOrder(log.lines,
                         {"Starting Template BuildSink: ", QString("Random seed: %1").arg(seed),
                          "Parsing...", "Resolving named references...", "Building....", "Done...",
                          "Script is now copied to the clipboard"}),
                 qPrintable(log.lines.join("\n")));
        QVERIFY(!log.lines.join("\n").contains("Auto-incremented"));

        // Replace the text first, or the second comparison would also pass if the second export
        // copied nothing.
        QApplication::clipboard()->setText("between");
        exportToClipboard(templateName);
        QCOMPARE(clipboard(), first);
        QCOMPARE(seedBox()->value(), seed);
    }

    void scriptSeedReachesTheSeedBox() {
        startWindow();
        // A new window exports with seed 1, so a 77 in the seed box can only have come from this
        // script.
        editor()->setPlainText("set seed 77\nbox\n");
        LogRecorder log;
        exportToClipboard("data.rendertemplate");
        QCOMPARE(seedBox()->value(), 77);
        QVERIFY(log.contains("Builder changed seed to: 77"));
    }

    void failedExportLeavesEverythingAsItWas_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("templateName");
        // The rows fail at different stages: while the script is parsed, when a rule name is
        // resolved, while objects are written, and when the template is read. In the third row the
        // box is accepted before the sphere is refused, so output has already begun when the build
        // fails.
        QTest::newRow("syntax error") << "rule { box"
                                      << "povray.rendertemplate";
        QTest::newRow("unknown rule") << "nothere"
                                      << "povray.rendertemplate";
        QTest::newRow("template lacks a primitive") << "box sphere"
                                                    << "boxes.rendertemplate";
        QTest::newRow("unreadable template") << "box"
                                             << "broken.rendertemplate";
    }
    // A warning, no "Done...", and the clipboard, the file, the view and the editor as they
    // were.
    void failedExportLeavesEverythingAsItWas() {
        QFETCH(QString, script);
        QFETCH(QString, templateName);
        startWindow();
        // Build the default script first, so that the view holds something a failed export could
        // destroy. The check for more than zero objects keeps the later comparison from passing on
        // an empty view.
        QVERIFY(QMetaObject::invokeMethod(window, "render"));
        const int objects = view()->objectCount();
        QVERIFY(objects > 0);
        // Set after the render: the view still shows the old script while the export works on this
        // one.
        editor()->setPlainText(script);
        QVERIFY(scratch->write("scene.txt", "old scene"));

        // The recorders live inside the loop, so a warning from the clipboard round cannot satisfy
        // the check in the file round. The old file and the clipboard are checked in both rounds.
        for (const bool toFile : {false, true}) {
            WarningRecorder warnings;
            LogRecorder log;
            if (toFile) {
                dialogs->fileAnswers << "scene.txt";
                exportToFile(templateName);
            } else {
                exportToClipboard(templateName);
            }
            QVERIFY(!warnings.warnings.isEmpty());
            QVERIFY(!log.contains("Done..."));
            QCOMPARE(clipboard(), QString("untouched"));
            QCOMPARE(readFile(scratch->path("scene.txt")), QString("old scene"));
            QCOMPARE(view()->objectCount(), objects);
            QCOMPARE(editor()->toPlainText(), script);
        }
    }

    void exportToFileLogsTheAbsolutePath() {
        startWindow();
        // A relative answer. It ends up in the scratch folder, and the log below gives it twice:
        // as answered in the first line, and as an absolute path where the file is written.
        dialogs->fileAnswers << "scene.pov";
        LogRecorder log;
        exportToFile("povray.rendertemplate");

        QCOMPARE(dialogs->asked.size(), 1);
        QCOMPARE(dialogs->asked[0].caption, QString("Save As"));
        // The proposal is the script's own path with the extension changed from vn to pov to suit
        // the template.
        QCOMPARE(dialogs->asked[0].text, scratch->path("Examples/Default.pov"));
        QCOMPARE(dialogs->asked[0].filter, QString());
        QVERIFY2(
            inOrder(log.lines,
                    {"Starting Template BuildSink: scene.pov", "Random seed: 1", "Building....",
                     "Writing to file: " + scratch->path("scene.pov"), "File saved.", "Done..."}),
            qPrintable(log.lines.join("\n")));
        QVERIFY(!log.contains("Script is now copied to the clipboard"));
        // The seed box was not touched, so the command line has to be given seed 1 to write the
        // same scene.
        QCOMPARE(readFile(scratch->path("scene.pov")), cliOutput("povray.rendertemplate", 1));
        QCOMPARE(clipboard(), QString("untouched"));
    }

    // The file gets what the template can say, and the log the rest.
    void leftOutMeshesAreWarnedAbout() {
        startWindow();
        // The depth limit lets r run twice, and each run draws one mesh before calling r again, so
        // the build holds one box and two meshes.
        editor()->setPlainText("box\n{ x 1 } r\nrule r md 2 { { x 1 } mesh { x 1 } r }\n");
        dialogs->fileAnswers << scratch->path("meshes.txt");
        WarningRecorder warnings;
        LogRecorder log;
        exportToFile("boxes.rendertemplate");
        // A missing mesh entry costs one warning for the whole build, with the number left out,
        // and the export still finishes. A missing sphere entry makes the export fail instead, as
        // the row "template lacks a primitive" shows.
        QCOMPARE(warnings.warnings,
                 QStringList{"2 meshes were not exported: the template has no 'mesh' entry."});
        QVERIFY(log.contains("Done..."));
        // The box alone reaches the file, between the template's begin and end texts; Box0 is what
        // {uid} became.
        QCOMPARE(readFile(scratch->path("meshes.txt")), QString("start\nbox Box0\nend\n"));
    }

    // The proposal follows the template and the script; a new tab has no folder.
    void exportProposesScriptName_data() {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<bool>("newTab");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("povray") << "povray.rendertemplate" << false << "Examples/Default.pov";
        QTest::newRow("sunflow") << "sunflow.rendertemplate" << false << "Examples/Default.sc";
        QTest::newRow("other template") << "data.rendertemplate" << false << "Examples/Default.txt";
        QTest::newRow("new tab") << "povray.rendertemplate" << true << "Unnamed.pov";
    }
    void exportProposesScriptName() {
        QFETCH(QString, templateName);
        QFETCH(bool, newTab);
        QFETCH(QString, proposed);
        startWindow();
        if (newTab)
            QVERIFY(QMetaObject::invokeMethod(window, "newFile"));
        // No answer is queued, which counts as a cancelled dialog, so the test sees the proposal
        // and nothing is built.
        exportToFile(templateName);
        QCOMPARE(dialogs->asked.size(), 1);
        // A script with a file is proposed by absolute path, so the scratch folder is put in
        // front; a new tab proposes the bare name.
        QCOMPARE(dialogs->asked[0].text, newTab ? proposed : scratch->path(proposed));
    }

    void cancelledFileDialogExportsNothing() {
        startWindow();
        LogRecorder log;
        exportToFile("povray.rendertemplate");
        QVERIFY(log.contains("User cancelled."));
        // The dialog comes before the build, so a cancel costs no parsing.
        QVERIFY(!log.contains("Parsing..."));
    }

    void unwritableFileIsReportedAndOldFileKept_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("sizeLimit"); // 0 for none
        QTest::newRow("missing folder") << "missing/scene.pov" << 0;
        // Qt's arg() replaces markers such as %1, so a message put together from a path containing
        // them could come out garbled. The row checks that the path is shown exactly as given.
        QTest::newRow("missing folder, percent signs in the path") << "missing%1/scene%2.pov" << 0;
        // The limit is smaller than the exported scene, so the file can be opened but not written
        // to the end.
        QTest::newRow("disk full half-way") << "scene.pov" << 64;
    }
    void unwritableFileIsReportedAndOldFileKept() {
        QFETCH(QString, target);
        QFETCH(int, sizeLimit);
        startWindow();
        QVERIFY(scratch->write("scene.pov", "old scene"));
        dialogs->fileAnswers << target;
        LogRecorder log;
        {
            // Held by pointer because rows with 0 need no limit. The block ends its life right
            // after the export, so that it does not reach the checks below.
            std::unique_ptr<FileSizeLimit> limit;
            if (sizeLimit > 0)
                limit = std::make_unique<FileSizeLimit>(sizeLimit);
            exportToFile("povray.rendertemplate");
        }
        // First the file dialog, then the message box with the error. Only the start of its text
        // is compared, since the reason after the line break comes from the system.
        QCOMPARE(dialogs->asked.size(), 2);
        QCOMPARE(dialogs->asked[1].kind, QString("box"));
        QCOMPARE(dialogs->asked[1].caption, QString("Tesserin"));
        QVERIFY2(dialogs->asked[1].text.startsWith("Cannot write file " + target + ":\n"),
                 qPrintable(dialogs->asked[1].text));
        QVERIFY(!log.contains("File saved."));
        QVERIFY(!log.contains("Done..."));
        // A folder that is not there is told before the build.
        if (sizeLimit == 0)
            QVERIFY(!log.contains("Parsing..."));
        QCOMPARE(readFile(scratch->path("scene.pov")), QString("old scene"));
        // Looks for leftovers of a write through a temporary file beside the target, for example
        // scene.pov.abc. The pattern needs a second dot, so scene.pov itself does not match.
        QCOMPARE(QDir(scratch->path(".")).entryList({"scene.pov.*"}, QDir::Files), QStringList());
    }

    void commandsWithoutTab_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("clipboard") << "clipboard";
        QTest::newRow("file") << "file";
    }
    // Warned and refused before any dialog.
    void commandsWithoutTab() {
        QFETCH(QString, command);
        startWindow();
        closeAllTabs();
        // Queued although no dialog is expected: if one opened after all, it would get an answer
        // and show up in dialogs->asked.
        dialogs->fileAnswers << "out.png";
        LogRecorder log;
        if (command == "clipboard")
            exportToClipboard("povray.rendertemplate");
        else
            exportToFile("povray.rendertemplate");
        // The whole log is compared, so the refusal must be the one line written. The recorder
        // starts after the tabs are closed and does not see what closing them logs.
        QCOMPARE(log.lines, QStringList{"No open tab"});
        QVERIFY(dialogs->asked.isEmpty());
        QCOMPARE(clipboard(), QString("untouched"));
    }

    // The screenshot needs the view only.
    void screenshotWithoutTab() {
        startWindow();
        // Render while the script's tab is still open; the view keeps the picture after the tab is
        // gone.
        QVERIFY(QMetaObject::invokeMethod(window, "render"));
        closeAllTabs();
        dialogs->fileAnswers << "shot.png";
        LogRecorder log;
        window->findChild<QAction*>("actionSaveBitmap")->trigger();
        QCOMPARE(log.lines, QStringList{"Saved screenshot as: shot.png"});
        // The picture is in device pixels: a view of 400 by 300 at a ratio of 2 gives 800 by 600.
        QCOMPARE(QImage(scratch->path("shot.png")).size(),
                 view()->size() * view()->devicePixelRatio());
    }

    // A full disk: the old picture stays, and the save says it failed.
    void refusedScreenshotKeepsTheOldFile() {
        startWindow();
        QVERIFY(QMetaObject::invokeMethod(window, "render"));
        QVERIFY(scratch->write("shot.png", "old picture"));
        dialogs->fileAnswers << "shot.png";
        LogRecorder log;
        {
            // Limits the save alone; the block ends before the files are read back.
            FileSizeLimit limit(16);
            window->findChild<QAction*>("actionSaveBitmap")->trigger();
        }
        QCOMPARE(log.lines, QStringList{"Save failed! Filename: shot.png"});
        QCOMPARE(readFile(scratch->path("shot.png")), QString("old picture"));
        // The pattern matches shot.png and longer names that begin with it, so a list of exactly
        // one name also proves that no partial file was left behind.
        QCOMPARE(QDir(scratch->path(".")).entryList({"shot.png*"}, QDir::Files | QDir::Hidden),
                 QStringList{"shot.png"});
    }

    void exportNotFromAMenuEntry() {
        startWindow();
        LogRecorder log;
        // Called directly, the slot has no triggered menu entry behind it and so no template name
        // to read from an entry's data.
        QVERIFY(QMetaObject::invokeMethod(window, "templateRender"));
        QCOMPARE(log.lines, QStringList{"No data!"});
    }

    void screenshotChecksTheExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("upper-case PNG") << "shot.PNG" << true;
        QTest::newRow("jpg") << "shot.jpg" << true;
        QTest::newRow("no extension is PNG") << "shot" << true;
        QTest::newRow("unknown extension") << "shot.xyz" << false;
        // The dot belongs to the folder pics.d, so the name still has no extension and must become
        // pics.d/shot.png.
        QTest::newRow("dot only in the folder is PNG") << "pics.d/shot" << true;
    }
    void screenshotChecksTheExtension() {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        startWindow();
        QVERIFY(scratch->makeFolder("pics.d"));
        QVERIFY(QMetaObject::invokeMethod(window, "render"));
        dialogs->fileAnswers << name;
        LogRecorder log;
        window->findChild<QAction*>("actionSaveBitmap")->trigger();

        // The expected texts are built from the formats this Qt installation can write, in the
        // order Qt reports them, so the test does not depend on which image plugins are present.
        QStringList formats;
        QStringList patterns;
        for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
            formats << QString::fromLatin1(format);
            patterns << "*." + QString::fromLatin1(format);
        }
        // One dialog in both cases: a refused extension is told in the log, not in a message box.
        QCOMPARE(dialogs->asked.size(), 1);
        QCOMPARE(dialogs->asked[0].caption, QString("Save Screenshot As..."));
        QCOMPARE(dialogs->asked[0].text, QString());
        QCOMPARE(dialogs->asked[0].filter, "Image Files (" + patterns.join(" ") + ")");
        if (accepted) {
            // suffix() looks at the last path component only: "pics.d/shot" has none and gets
            // .png, while "shot.PNG" keeps its spelling.
            const QString saved = QFileInfo(name).suffix().isEmpty() ? name + ".png" : name;
            QCOMPARE(log.lines, QStringList{"Saved screenshot as: " + saved});
            const QImage image(scratch->path(saved));
            QCOMPARE(image.size(), view()->size() * view()->devicePixelRatio());
        } else {
            // The extra parentheses keep the macro from splitting its argument at the commas
            // inside the braces.
            QCOMPARE(log.lines, (QStringList{"Invalid image extension.",
                                             "File must be one of the following types: " +
                                                 formats.join(",")}));
            QVERIFY(!QFile::exists(scratch->path(name)));
        }
    }

    // A PNG carries the script and seed of the build it shows, as the command line's
    // pictures do, also after the script has been edited since; other formats carry none.
    void screenshotCarriesTheShownBuild() {
        startWindow();
        seedBox()->setValue(9);
        QVERIFY(QMetaObject::invokeMethod(window, "render"));
        const QString shown = editor()->toPlainText();
        // Change script and seed after the build. A picture that took them from the editor and the
        // seed box would carry "box" and 3 instead of the shown script and 9.
        editor()->setPlainText("box\n");
        seedBox()->setValue(3);
        // One answer for each of the two saves below, used in this order.
        dialogs->fileAnswers << "shot.png"
                             << "shot.jpg";
        window->findChild<QAction*>("actionSaveBitmap")->trigger();
        window->findChild<QAction*>("actionSaveBitmap")->trigger();

        QString script;
        QString error;
        QVERIFY2(Tesserin::Export::Picture::readSource(scratch->path("shot.png"), script, error),
                 qPrintable(error));
        QCOMPARE(script, shown);
        const QImage picture(scratch->path("shot.png"));
        QCOMPARE(picture.text("Seed"), QString("9"));
        QCOMPARE(picture.text("Script-SHA256"), Tesserin::Export::Picture::scriptHash(shown));
        QVERIFY(picture.text("Software").startsWith(QCoreApplication::applicationName()));
        QVERIFY(QImage(scratch->path("shot.jpg")).text("Seed").isEmpty());

        // With the view's camera, so that the command line draws the same picture again.
        QCOMPARE(picture.text("Picture-Settings"),
                 Tesserin::Export::Picture::drawingSettings(
                     picture.size(), EngineWidget::samplesSetting(), view()->camera()));
        QProcess cli;
        // The picture is the sole input: script, seed, size and camera have to come out of its
        // texts.
        cli.start(TESSERIN_CLI,
                  {"-q", "--rebuild", scratch->path("shot.png"), "-o", scratch->path("again.png")});
        QVERIFY(cli.waitForFinished(60000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
        const QImage again(scratch->path("again.png"));
        // Checked before the loop, which reads both pictures at the same coordinates.
        QCOMPARE(again.size(), picture.size());
        // Counts pixels whose grey values are more than 12 apart. One in two hundred may differ:
        // at 400 by 300 that is 600 of 120000.
        int differing = 0;
        for (int y = 0; y < again.height(); ++y)
            for (int x = 0; x < again.width(); ++x)
                differing += qAbs(qGray(again.pixel(x, y)) - qGray(picture.pixel(x, y))) > 12;
        // Two GL stacks may round a colour or an edge pixel differently, nothing more.
        QVERIFY2(differing <= again.width() * again.height() / 200,
                 qPrintable(QString("%1 pixels differ").arg(differing)));
    }

    // The picture is taken before the dialog opens: what the user saw when choosing the
    // command, not what the view shows later.
    void screenshotIsTakenBeforeTheDialog() {
        startWindow();
        QVERIFY(QMetaObject::invokeMethod(window, "render"));
        const QImage before = view()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        // Runs while the file dialog is open and changes the view as visibly as possible: no
        // objects and a green background. A picture taken after the dialog would show that.
        dialogs->whileOpen = [this] {
            view()->clearWorld();
            view()->setBackgroundColor(0, 1, 0);
            view()->requestRedraw();
        };
        dialogs->fileAnswers << "shot.png";
        window->findChild<QAction*>("actionSaveBitmap")->trigger();
        // Both sides are brought to one format because QImage's comparison also looks at the
        // format. PNG is lossless, so the pixels can be compared exactly.
        QCOMPARE(QImage(scratch->path("shot.png")).convertToFormat(QImage::Format_RGB32), before);
    }

    // The dialog asked about "shot", not "shot.png": the window asks before replacing it.
    void screenshotAsksBeforeReplacingTheCompletedName() {
        startWindow();
        QVERIFY(scratch->write("shot.png", "old picture"));
        dialogs->fileAnswers << "shot"
                             << "shot";
        // The first save is refused and the second allowed, so one test covers both answers.
        dialogs->boxAnswers << QMessageBox::No << QMessageBox::Yes;
        LogRecorder log;
        window->findChild<QAction*>("actionSaveBitmap")->trigger();
        // value() gives an empty entry when no second dialog was asked, so the comparison fails
        // instead of reading past the end of the list.
        QCOMPARE(dialogs->asked.value(1).text,
                 QString("shot.png already exists.\nDo you want to replace it?"));
        QCOMPARE(log.lines, QStringList{"User cancelled save..."});
        QCOMPARE(readFile(scratch->path("shot.png")), QString("old picture"));
        window->findChild<QAction*>("actionSaveBitmap")->trigger();
        QCOMPARE(log.lines.last(), QString("Saved screenshot as: shot.png"));
        // The old content was plain text, so a file that loads as an image must be the new one.
        QVERIFY(!QImage(scratch->path("shot.png")).isNull());
    }

    void cancelledScreenshot() {
        startWindow();
        LogRecorder log;
        window->findChild<QAction*>("actionSaveBitmap")->trigger();
        QCOMPARE(log.lines, QStringList{"User cancelled save..."});
    }

    // File > Open of a picture: its script in a new tab, built with its seed and seen
    // through its camera, whether the window or the command line made it.
    void openingAPictureOpensItsScript_data() {
        QTest::addColumn<QStringList>("cliOptions"); // empty: the window's Save as bitmap
        QTest::newRow("the window's picture") << QStringList();
        QTest::newRow("a command-line picture with a view")
            << QStringList{"--view", "iso", "--size", "200x150"};
    }
    void openingAPictureOpensItsScript() {
        QFETCH(QStringList, cliOptions);
        startWindow();
        Tesserin::Scene::Camera expected;
        if (cliOptions.isEmpty()) {
            seedBox()->setValue(11);
            QVERIFY(QMetaObject::invokeMethod(window, "render"));
            Tesserin::Scene::Camera turned = view()->camera();
            // Set after the render, so the picture has to take the camera at the moment of saving
            // and not at the build. Rotation and scale both differ from what the view had before.
            turned.rotation = Tesserin::Scene::viewRotation("left").value();
            turned.scale *= 0.5;
            view()->setCamera(turned);
            dialogs->fileAnswers << "picture.png";
            window->findChild<QAction*>("actionSaveBitmap")->trigger();
            expected = turned;
        } else {
            QProcess cli;
            // The same seed and script bytes as in the window's row, so the checks on script and
            // seed below hold for both.
            cli.start(TESSERIN_CLI, QStringList{"-q", "-s", "11", scratch->path("script.vn"), "-o",
                                                scratch->path("picture.png")} +
                                        cliOptions);
            QVERIFY(cli.waitForFinished(60000) && cli.exitCode() == 0);
        }
        // Put other values in place, so that the script and seed found later must come from the
        // picture.
        editor()->setPlainText("box\n");
        seedBox()->setValue(3);
        const int tabsBefore = window->findChild<QTabBar*>("scriptTabBar")->count();

        LogRecorder log;
        dialogs->fileAnswers << scratch->path("picture.png");
        window->findChild<QAction*>("actionOpen")->trigger();
        QCOMPARE(window->findChild<QTabBar*>("scriptTabBar")->count(), tabsBefore + 1);
        // editor() now returns the new tab's text, since opening the picture made that tab the
        // current one.
        QCOMPARE(editor()->toPlainText(), QString(randomWalk));
        QCOMPARE(seedBox()->value(), 11);
        QVERIFY2(log.contains("Opened the script of the picture " + scratch->path("picture.png") +
                              ", with its seed 11."),
                 qPrintable(log.lines.join("\n")));
        QVERIFY(log.contains("The view shows the picture's camera."));
        if (cliOptions.isEmpty()) {
            QCOMPARE(view()->camera().rotation, expected.rotation);
            QCOMPARE(view()->camera().scale, expected.scale);
        } else {
            // For the command line's picture the rotation is known from the name given to --view,
            // so that is what is compared.
            QCOMPARE(view()->camera().rotation, Tesserin::Scene::viewRotation("iso").value());
        }
    }

    void openingAPictureWithoutAScriptSaysSo() {
        startWindow();
        // An image made here has no script among its texts. It is a valid PNG, so the refusal is
        // about the missing script and not about an unreadable file.
        QImage plain(4, 4, QImage::Format_RGB32);
        plain.fill(Qt::red);
        QVERIFY(plain.save(scratch->path("plain.png")));
        const int tabsBefore = window->findChild<QTabBar*>("scriptTabBar")->count();
        dialogs->fileAnswers << scratch->path("plain.png");
        window->findChild<QAction*>("actionOpen")->trigger();
        QCOMPARE(window->findChild<QTabBar*>("scriptTabBar")->count(), tabsBefore);
        // The file dialog and then the message box; the tab count above shows that no empty tab
        // was opened on the way.
        QCOMPARE(dialogs->asked.size(), 2);
        QCOMPARE(dialogs->asked[1].kind, QString("box"));
        QCOMPARE(dialogs->asked[1].text, "Cannot open the script of " + scratch->path("plain.png") +
                                             ":\nthe picture carries no Vornic script.");
    }
};

int main(int argc, char** argv) {
    return runWindowTest<TestExport>(argc, argv);
}
#include "tst_export.moc"
