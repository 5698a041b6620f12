// The script editor inside the window: line numbers, the error's place and hint in the log
// and the jump to it, completion, files changed by other programs, recent files, dropped
// scripts and the proposed names of saved files.

#include "base/exceptions/Exception.h"
#include "engine/language/TextLocation.h"
#include "gui/editor/ScriptEditor.h"
#include "gui/editor/ScriptErrorReport.h"

#include "../support/LogRecorder.h"
#include "../support/Pipeline.h"
#include "../support/RecordingSink.h"
#include "WindowTestKit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

using namespace Tesserin::Gui;
using Tesserin::Base::Exceptions::Exception;

namespace {

// The examples of the language reference: the text of every <pre> block of that class.
QStringList referenceBlocks(const QString& page, const QString& cls) {
    QStringList blocks;
    // The lazy match stops at the nearest closing tag, and the option lets a dot match line
    // breaks, as examples span several lines.
    const QRegularExpression pre("<pre class=\"" + cls + "\">(.*?)</pre>",
                                 QRegularExpression::DotMatchesEverythingOption);
    for (auto match = pre.globalMatch(page); match.hasNext();) {
        QString text = match.next().captured(1);
        // The ampersand comes last: "&amp;gt;" has to become "&gt;", and replacing it first would
        // turn it into ">".
        text.replace("&gt;", ">").replace("&lt;", "<").replace("&amp;", "&");
        blocks << text;
    }
    return blocks;
}

// What building the script gave: "draws" when it drew something, else the error's message
// or "draws nothing".
QString buildResult(const QString& script) {
    // The sink takes the place of a real renderer, so scripts are built without a window. An
    // Exception becomes its message, which lets callers compare plain strings for all three
    // results.
    RecordingSink renderer;
    try {
        return buildScript(renderer, script) > 0 ? "draws" : "draws nothing";
    } catch (const Exception& error) {
        return error.message();
    }
}

QString referencePage() {
    // Read from the source tree, because the working directory is the scratch folder. If the file
    // can't be read the text is "<unreadable>", which the minimum counts in the tests then catch.
    return readFile(QStringLiteral(TESSERIN_SOURCE_ROOT "/Misc/reference.html"));
}

} // namespace

// Tests prepare files in the scratch folder first and then call startWindow() themselves; those
// about plain text do without a window. Answers are queued in the dialog script before the action
// that asks for them, and slots are invoked by name. The window starts with one tab, so the first
// file opened is at index 1.
class TestEditor : public QObject, public WindowFixture {
    Q_OBJECT

    QTabBar* tabBar() const { return window->findChild<QTabBar*>("scriptTabBar"); }
    // Looks up the page in front at the time of the call. After a change of tab the result is
    // another editor, so a test that needs the earlier one keeps its pointer.
    ScriptEditor* editor() const {
        auto* stack = window->findChild<QStackedWidget*>("editorStack");
        return qobject_cast<ScriptEditor*>(stack->currentWidget());
    }
    QListWidget* logList() const {
        return window->findChild<QDockWidget*>("dockWidget")->findChild<QListWidget*>();
    }
    // The call goes through the meta-object, which also reaches slots that are not public. A
    // misspelt name makes invokeMethod() return false and is reported as a failure.
    void invoke(const char* slot) { QVERIFY(QMetaObject::invokeMethod(window, slot)); }
    QString path(const QString& name) const { return scratch->path(name); }
    // Opens the file through the Open dialog.
    void openFile(const QString& name) {
        // The answer must be queued first, because the dialog asks during the call and an empty
        // queue means cancelled. The question stays in dialogs->asked, so later message boxes are
        // counted from index 1.
        dialogs->fileAnswers << path(name);
        invoke("open");
    }
    static bool writeText(const QString& path, const QString& text) {
        QFile file(path);
        // Truncates and rewrites the file in place, as another program might. write() gives -1 on
        // failure, so an empty text with 0 bytes written still counts as success.
        return file.open(QFile::WriteOnly | QFile::Truncate) && file.write(text.toUtf8()) >= 0;
    }
    // The caller owns the returned object.
    static QMimeData* urlData(const QStringList& paths) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data->setUrls(urls);
        return data;
    }

private slots:
    void init() {
        scratch = std::make_unique<Scratch>();
        QVERIFY(scratch->isValid());
        QVERIFY(scratch->write("Examples/Default.vn", "box\n"));
        QVERIFY(scratch->makeFolder("Misc"));
    }
    void cleanup() {
        // The window goes before the folder, so it is gone when the working directory is switched
        // back and its files are removed.
        closeWindow();
        scratch.reset();
    }

    // Where an error is, and what the log says about it.
    void errorLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QStringList>("lines");
        // Positions are offsets from 0, while the logged lines and columns count from 1. An empty
        // hint gives no hint line.
        QTest::newRow("first character")
            << "box\n"
            << 0 << "" << QStringList{"failed", "At line 1, column 1."};
        // The third line begins at offset 5, so position 8 is column 8 - 5 + 1 = 4. The hint has
        // no closing mark and gets a full stop.
        QTest::newRow("third line, with hint")
            << "a\nbc\nrule x {" << 8 << "write it so"
            << QStringList{"failed", "At line 3, column 4.", "Hint: write it so."};
        QTest::newRow("a question keeps its mark")
            << "a\nbc" << 3 << "did you mean 'b'?"
            << QStringList{"failed", "At line 2, column 2.", "Hint: did you mean 'b'?"};
        QTest::newRow("past the end is the end")
            << "a\nbc" << 99 << "" << QStringList{"failed", "At line 2, column 3."};
        // With -1 the line about the place is left out altogether. The hint already ends in a full
        // stop and does not get a second one.
        QTest::newRow("no position, hint only")
            << "a" << -1 << "try this." << QStringList{"failed", "Hint: try this."};
    }
    void errorLines() {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QString, hint);
        QFETCH(QStringList, lines);
        QTextDocument document(text);
        LogRecorder log;
        // The order in the log is fixed: message, place, hint. Clicking an error in the window
        // relies on the same lines.
        logScriptError(&document, Exception("failed", position, hint));
        QCOMPARE(log.lines, lines);
    }

    // The command line locates an error in the file's text, the window in its document: for
    // every position, both give the line and column the editor's line numbers show.
    void fileAndDocumentAgree_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("\\n") << "a\nbc\n\nd";
        // The document holds this pair as one character, so positions run behind the file's
        // indexes: in "a\r\nbc" the b is position 2 but index 3 of the text. locate() has to count
        // the same way.
        QTest::newRow("\\r\\n") << "a\r\nbc\r\n\r\nd";
        QTest::newRow("\\r") << "a\rbc\r\rd";
        QTest::newRow("mixed") << "a\r\n\rb\n\r\nc\n\rd";
        QTest::newRow("break at the end") << "box\r\n";
        QTest::newRow("soft break stays in its line") << QString("a\u2028b\nc");
        QTest::newRow("empty") << "";
    }
    void fileAndDocumentAgree() {
        QFETCH(QString, text);
        const QTextDocument document(text);
        // characterCount() includes the document's closing separator, so the last cursor position
        // is one less: "a\nbc" counts 5 and ends at 4. An empty text ends at 0.
        const int end = document.characterCount() - 1;
        for (int position = -1; position <= end + 2; ++position) {
            const int at = std::clamp(position, 0, end);
            const QTextBlock block = document.findBlock(at);
            const int line = block.blockNumber() + 1;
            const int column = at - block.position() + 1;
            const auto inFile = Tesserin::Engine::Language::locate(text, position);
            QCOMPARE(QString("%1:%2").arg(inFile.line).arg(inFile.column),
                     QString("%1:%2").arg(line).arg(column));
            QCOMPARE(locationText(&document, position),
                     QString("At line %1, column %2.").arg(line).arg(column));
        }
    }

    // Every example of the reference builds and draws; every wrong one fails; between them
    // they use every word of the language; every link inside the page has its target.
    void referenceExamples() {
        const QString page = referencePage();
        const QStringList examples = referenceBlocks(page, "example");
        const QStringList wrong = referenceBlocks(page, "wrong");
        // Without these minimums, a page that could not be read or whose markup changed would
        // leave the loops empty and pass.
        QVERIFY(examples.size() >= 15);
        QVERIFY(wrong.size() >= 4);
        LogRecorder quiet;
        for (const QString& example : examples)
            QVERIFY2(buildResult(example) == "draws",
                     qPrintable(buildResult(example) + "\n" + example));
        for (const QString& example : wrong) {
            const QString result = buildResult(example);
            // A wrong example has to end in an error; building without drawing anything is not
            // enough.
            QVERIFY2(result != "draws" && result != "draws nothing", qPrintable(example));
        }

        // Joined with line breaks, so that words at the edges of two examples do not run together.
        const QString all = examples.join("\n");
        const QStringList words = {
            "rule",   "set",        "md",     "w",           ">",     "*",          "x",
            "y",      "z",          "rx",     "ry",          "rz",    "s",          "fx",
            "fy",     "fz",         "matrix", "hue",         "h",     "sat",        "brightness",
            "b",      "alpha",      "a",      "color",       "c",     "maxdepth",   "maxobjects",
            "seed",   "background", "scale",  "translation", "pivot", "rotation",   "box",
            "sphere", "grid",       "line",   "dot",         "mesh",  "box::shiny", "//",
            "/*"};
        for (const QString& word : words) {
            const QRegularExpression used("(^|\\s|\\{)" + QRegularExpression::escape(word) +
                                          "(\\s|$)");
            QVERIFY2(all.contains(used), qPrintable(word));
        }

        const QRegularExpression link("href=\"#([^\"]+)\"");
        int links = 0;
        for (auto match = link.globalMatch(page); match.hasNext(); ++links) {
            const QString target = match.next().captured(1);
            // The anchor has to match the link's target letter for letter, including case.
            QVERIFY2(page.contains("<a name=\"" + target + "\">"), qPrintable(target));
        }
        QVERIFY(links >= 12);
    }

    // The scripts of the README's introduction build and draw.
    void readmeExamples() {
        const QString readme = readFile(QStringLiteral(TESSERIN_SOURCE_ROOT "/README.md"));
        const QRegularExpression block("```vornic\n(.*?)```",
                                       QRegularExpression::DotMatchesEverythingOption);
        int scripts = 0;
        LogRecorder quiet;
        for (auto match = block.globalMatch(readme); match.hasNext(); ++scripts) {
            const QString script = match.next().captured(1);
            QVERIFY2(buildResult(script) == "draws",
                     qPrintable(buildResult(script) + "\n" + script));
        }
        // An exact count: a script added to or taken from the README needs this number changed
        // too.
        QCOMPARE(scripts, 3);
    }

    // F1 shows the page; its links lead within it.
    void referenceOpensOnF1() {
        // The window looks for the page below its working directory, so a copy goes into the
        // scratch folder.
        QVERIFY(scratch->write("Misc/reference.html", referencePage().toUtf8()));
        startWindow();
        // Shortcuts are matched against the active window, so the window is made active before the
        // key is sent.
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_F1);
        auto* browser = window->findChild<QTextBrowser*>("referenceBrowser");
        QVERIFY(browser);
        QVERIFY(QTest::qWaitForWindowExposed(browser));
        QCOMPARE(browser->documentTitle(), QString("Vornic Reference"));
        QCOMPARE(browser->verticalScrollBar()->value(), 0);
        const QTextCursor link = browser->document()->find("Common mistakes");
        QVERIFY(!link.isNull());
        QTextCursor at(browser->document());
        // Two characters into the link's text, so that the point clicked lies inside the link and
        // not on its edge.
        at.setPosition(link.selectionStart() + 2);
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {},
                          browser->cursorRect(at).center());
        // The view stood at 0 before, so a larger value means the link scrolled down to its
        // target.
        QTRY_VERIFY(browser->verticalScrollBar()->value() > 0);
        // A second F1 shows the same window again.
        browser->close();
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_F1);
        // Closing the browser hides it; a second one created by F1 would make this count 2.
        QCOMPARE(window->findChildren<QTextBrowser*>("referenceBrowser").size(), 1);
        QTRY_VERIFY(browser->isVisible());
    }

    // View > Reference Pane shows the page beside the editor; typing in its search field
    // selects the first place of the text, Enter the next one, round the end to the first;
    // a text that is nowhere colours the field.
    void referencePaneSearches() {
        QVERIFY(scratch->write("Misc/reference.html",
                               "<html><body><p>one tree</p><p>two trees</p></body></html>"));
        startWindow();
        auto* dock = window->findChild<QDockWidget*>("referenceDock");
        QVERIFY(dock && !dock->isVisible());
        QAction* toggle = window->findChild<QAction*>("actionReferencePane");
        toggle->trigger();
        QVERIFY(dock->isVisible());
        QCOMPARE(window->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
        auto* pane = dock->findChild<QTextBrowser*>("referencePane");
        auto* search = dock->findChild<QLineEdit*>("referenceSearch");
        QVERIFY(pane->toPlainText().contains("two trees"));

        QTest::keyClicks(search, "tree");
        // The plain text is "one tree", a line break and "two trees", so the matches are at 4 and
        // 13. A break counts as one character in the text and in the cursor's positions, which
        // makes the two comparable.
        const int first = int(pane->toPlainText().indexOf("tree"));
        QCOMPARE(pane->textCursor().selectionStart(), first);
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(pane->textCursor().selectionStart(), int(pane->toPlainText().indexOf("trees")));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(pane->textCursor().selectionStart(), first);
        QVERIFY(search->styleSheet().isEmpty());
        // Extends the search to "treex", which is not on the page.
        QTest::keyClicks(search, "x");
        QVERIFY(!search->styleSheet().isEmpty());

        toggle->trigger();
        QVERIFY(!dock->isVisible());
    }

    // Every menu path the page names, such as "Render → Save as bitmap...", is one in the
    // window's menu bar.
    void referenceNamesExistingMenus() {
        startWindow();
        // The arrow may be written as an entity or as the character itself; bold text without one
        // is not a menu path.
        static const QRegularExpression bold("<b>([^<]*(?:&rarr;|\u2192)[^<]*)</b>");
        static const QRegularExpression arrow("\\s*(?:&rarr;|\u2192)\\s*");
        // Menu texts carry "&" before their shortcut letter, which the page leaves out.
        const auto plain = [](QString text) { return text.remove('&'); };
        int paths = 0;
        QRegularExpressionMatchIterator match = bold.globalMatch(referencePage());
        while (match.hasNext()) {
            const QStringList steps = match.next().captured(1).split(arrow);
            ++paths;
            // Starts at the menu bar and goes down one level per step. The entries shown are those
            // of the current level, so a word that exists in another menu does not count.
            QList<QAction*> entries = window->menuBar()->actions();
            for (const QString& step : steps) {
                QAction* found = nullptr;
                for (QAction* entry : entries)
                    if (!entry->isSeparator() && plain(entry->text()) == step)
                        found = entry;
                QVERIFY2(found, qPrintable(steps.join(" > ") + ": no entry " + step));
                // An entry without a submenu leaves an empty list, so a path that goes on beyond
                // it fails at its next step.
                entries = found->menu() ? found->menu()->actions() : QList<QAction*>();
            }
        }
        QVERIFY(paths > 0);
    }

    // init() makes the Misc folder but puts no page in it. The action must then log its one line
    // and create no browser.
    void referenceMissing() {
        startWindow();
        LogRecorder log;
        window->findChild<QAction*>("actionVornicReference")->trigger();
        QCOMPARE(log.lines, QStringList{"Could not open reference.html..."});
        QVERIFY(!window->findChild<QTextBrowser*>("referenceBrowser"));
    }

    // Clicking any line of the error puts the cursor at the error, in the error's tab.
    void clickOnErrorJumpsToIt() {
        startWindow();
        invoke("newFile");
        editor()->setPlainText("box\nbox\n  }\n");
        invoke("render");
        const int rows = logList()->count();
        QCOMPARE(logList()->item(rows - 1)->text(), QString("At line 3, column 3."));
        ScriptEditor* broken = editor();
        // Moves to the other tab first, so that the click has to bring back the broken one as well
        // as place the cursor.
        tabBar()->setCurrentIndex(0);
        // The second to last row is the error's message, above the row with its place; it has to
        // lead to the error just the same.
        QListWidgetItem* message = logList()->item(rows - 2);
        logList()->scrollToItem(message);
        QTest::mouseClick(logList()->viewport(), Qt::LeftButton, {},
                          logList()->visualItemRect(message).center());
        QCOMPARE(editor(), broken);
        QCOMPARE(broken->textCursor().position(), 10);
        // Block numbers count from 0, so 2 is the third line.
        QCOMPARE(broken->textCursor().blockNumber(), 2);
        // Other lines lead nowhere; an error of a closed tab neither.
        tabBar()->setCurrentIndex(0);
        QTest::mouseClick(logList()->viewport(), Qt::LeftButton, {},
                          logList()->visualItemRect(logList()->item(0)).center());
        QCOMPARE(tabBar()->currentIndex(), 0);
        tabBar()->setCurrentIndex(1);
        // The tab holds unsaved text, so closing it asks. With the queue empty the answer would be
        // Cancel and the tab would stay.
        dialogs->boxAnswers << QMessageBox::Discard;
        invoke("closeTab");
        QTest::mouseClick(logList()->viewport(), Qt::LeftButton, {},
                          logList()->visualItemRect(logList()->item(rows - 1)).center());
        // The row still names an error whose editor is gone; clicking it must not open or bring
        // back a tab.
        QCOMPARE(tabBar()->count(), 1);
    }

    // The gutter sits left of the text, numbers the lines in view and widens with them.
    void gutterNumbersLines() {
        startWindow();
        ScriptEditor* edit = editor();
        QWidget* gutter = edit->lineNumberGutter();
        QVERIFY(gutter->isVisible());
        QVERIFY(gutter->width() > 0);
        QVERIFY(edit->viewport()->geometry().left() >= gutter->geometry().right());
        const QImage empty = gutter->grab().toImage();
        QString lines;
        // Enough lines to need five digits in the gutter.
        for (int i = 0; i < 12345; ++i)
            lines += "box\n";
        const int narrow = edit->gutterWidth();
        edit->setPlainText(lines);
        QVERIFY(edit->gutterWidth() > narrow);
        // gutterWidth() gives the width needed at once, while the widget may take it on later,
        // hence the wait.
        QTRY_COMPARE(gutter->width(), edit->gutterWidth());
        QVERIFY(gutter->grab().toImage() != empty);
    }

    // The shaded cursor line lies under the highlighter's colours: the error mark stays.
    void errorMarkShowsOnTheCursorLine() {
        startWindow();
        editor()->setPlainText("box\n}\n");
        invoke("render");
        QTextCursor cursor = editor()->textCursor();
        // The brace is at offset 4, so 5 puts the cursor right behind it, on the line that is both
        // shaded and marked.
        cursor.setPosition(5);
        editor()->setTextCursor(cursor);
        const QImage picture = editor()->viewport()->grab().toImage();
        const QRect line = editor()->cursorRect();
        bool yellow = false;
        // Scans one row of pixels through the middle of the cursor line and stops at the first one
        // of exactly the mark's colour.
        for (int x = 0; x < picture.width() && !yellow; ++x)
            yellow = QColor(picture.pixel(x, line.center().y())) == QColor(Qt::yellow);
        QVERIFY(yellow);
    }

    void completionOffersWords_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ctrlSpace");
        QTest::addColumn<QStringList>("offered"); // empty: no list
        QTest::newRow("three letters of a primitive") << "sph" << false << QStringList{"sphere"};
        QTest::newRow("rule of the tab") << "tre" << false << QStringList{"tree", "treetop"};
        QTest::newRow("two letters open nothing") << "sp" << false << QStringList{};
        QTest::newRow("ctrl+space after one letter")
            << "b" << true << QStringList{"background", "box", "brightness"};
        QTest::newRow("keyword") << "maxd" << false << QStringList{"maxdepth"};
        // The rule's full name is typed, so there is nothing left to complete and no list opens.
        QTest::newRow("complete word") << "treetop" << false << QStringList{};
    }
    void completionOffersWords() {
        QFETCH(QString, typed);
        QFETCH(bool, ctrlSpace);
        QFETCH(QStringList, offered);
        startWindow();
        QApplication::setActiveWindow(window);
        invoke("newFile");
        ScriptEditor* edit = editor();
        edit->setPlainText("rule tree { box }\nrule treetop { box }\n");
        // The text ends with a line break, so the typing starts on an empty last line and the two
        // rules above stay intact.
        edit->moveCursor(QTextCursor::End);
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        if (ctrlSpace)
            QTest::keyClick(edit, Qt::Key_Space, Qt::ControlModifier);
        QAbstractItemView* popup = edit->completer()->popup();
        if (offered.isEmpty()) {
            QVERIFY(!popup->isVisible());
            return;
        }
        QTRY_VERIFY(popup->isVisible());
        QStringList shown;
        // Reads the popup's own model, which holds the filtered entries in the order shown.
        for (int row = 0; row < popup->model()->rowCount(); ++row)
            shown << popup->model()->index(row, 0).data().toString();
        QCOMPARE(shown, offered);
        // Return takes the first entry in place of the typed letters.
        QTest::keyClick(popup, Qt::Key_Return);
        // The line break in front shows that the typed letters were replaced: "sph" must become
        // "sphere", not "sphsphere".
        QVERIFY(edit->toPlainText().endsWith("\n" + offered.first()));
    }

    // An unchanged tab follows its file; a changed one asks first; our own save is no change.
    void fileChangedOnDisk_data() {
        QTest::addColumn<bool>("editedInTab");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QString>("expected");
        // NoButton in this column means that no question is expected and no answer is queued.
        QTest::newRow("unchanged tab reloads") << false << QMessageBox::NoButton << "sphere\n";
        QTest::newRow("changed tab, reload") << true << QMessageBox::Yes << "sphere\n";
        QTest::newRow("changed tab, keep") << true << QMessageBox::No << "edited\n";
    }
    void fileChangedOnDisk() {
        QFETCH(bool, editedInTab);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QString, expected);
        QVERIFY(scratch->write("tree.vn", "box\n"));
        startWindow();
        openFile("tree.vn");
        if (editedInTab)
            editor()->setPlainText("edited\n");
        if (answer != QMessageBox::NoButton)
            dialogs->boxAnswers << answer;
        LogRecorder log;
        QVERIFY(writeText(path("tree.vn"), "sphere\n"));
        const QString reloaded = "Reloaded " + path("tree.vn") + ": the file has changed on disk.";
        if (editedInTab) {
            // The first question was the Open dialog, so the message box about the change is the
            // second, at index 1.
            QTRY_COMPARE(dialogs->asked.size(), 2);
            QCOMPARE(dialogs->asked[1].caption, QString("File changed on disk"));
            // No is the default, so pressing Return keeps what was edited in the tab.
            QCOMPARE(dialogs->asked[1].defaultButton, QMessageBox::No);
        } else {
            QTRY_VERIFY(log.contains(reloaded));
            QCOMPARE(dialogs->asked.size(), 1);
        }
        QTRY_COMPARE(editor()->toPlainText(), expected);
        // The star marks text that differs from the file. It remains after "keep", because the tab
        // still holds its edits.
        QCOMPARE(tabBar()->tabText(1), expected == "sphere\n" ? "tree.vn" : "tree.vn*");

        // Saving the tab changes the file too, but not from the outside.
        log.clear();
        QVERIFY(QMetaObject::invokeMethod(window, "save"));
        // Leaves time for a notice about the save to arrive; the checks below would then see a
        // reload or another question.
        QTest::qWait(400);
        QCOMPARE(editor()->toPlainText(), expected);
        QVERIFY(!log.contains(reloaded));
        QCOMPARE(dialogs->asked.size(), editedInTab ? 2 : 1);
        // The save replaced the file; the new one is watched as well.
        QVERIFY(writeText(path("tree.vn"), "dot\n"));
        // Since the save the tab is unchanged again, so it follows the file without asking, even
        // in the rows where it had been edited.
        QTRY_COMPARE(editor()->toPlainText(), QString("dot\n"));
        QCOMPARE(tabBar()->tabText(1), QString("tree.vn"));
    }

    void deletedFileIsReportedOnce() {
        QVERIFY(scratch->write("tree.vn", "box\n"));
        startWindow();
        openFile("tree.vn");
        LogRecorder log;
        QVERIFY(QFile::remove(path("tree.vn")));
        const QString gone =
            "The file " + path("tree.vn") + " was deleted or moved; its tab still holds the text.";
        QTRY_COMPARE(log.count(gone), 1);
        // The same wait again, with events handled, to catch a second report of the one deletion.
        QTest::qWait(400);
        QCOMPARE(log.count(gone), 1);
        QCOMPARE(editor()->toPlainText(), QString("box\n"));
        // The tab now counts as changed, as its text is no longer in the file.
        QCOMPARE(tabBar()->tabText(1), QString("tree.vn*"));
    }

    void recentFiles() {
        for (int i = 0; i < 12; ++i)
            QVERIFY(scratch->write(QString("s%1.vn").arg(i), "box\n"));
        startWindow();
        for (int i = 0; i < 12; ++i)
            openFile(QString("s%1.vn").arg(i));
        auto* recent = window->findChild<QMenu*>("menuRecentFiles");
        QStringList expected;
        // Twelve files were opened and the list keeps the ten newest, newest first: s11 down to
        // s2.
        for (int i = 11; i >= 2; --i)
            expected << QString("s%1.vn").arg(i);
        QCOMPARE(menuEntries(recent), expected);
        // Still there on the next start; choosing one shows its tab or opens it.
        closeWindow();
        // The scratch folder, with the settings store in it, stays in place between the two
        // windows, so the list can come back from there.
        startWindow();
        recent = window->findChild<QMenu*>("menuRecentFiles");
        QCOMPARE(menuEntries(recent), expected);
        // The order is s11, s10, s9, s8, so index 3 is s8. Opening it moves it to the top, as
        // checked below.
        recent->actions().at(3)->trigger();
        QTRY_COMPARE(tabBar()->count(), 2);
        QCOMPARE(tabBar()->tabText(1), QString("s8.vn"));
        QCOMPARE(menuEntries(recent).first(), QString("s8.vn"));
        // A file gone since is said so and leaves the list.
        QVERIFY(QFile::remove(path("s5.vn")));
        LogRecorder log;
        // The index is looked up afresh because the order has just changed. menuEntries() gives
        // one text per action, so its indexes fit actions().
        recent->actions().at(menuEntries(recent).indexOf("s5.vn"))->trigger();
        QTRY_VERIFY(log.contains("File not found: " + path("s5.vn")));
        QVERIFY(!menuEntries(recent).contains("s5.vn"));
        QCOMPARE(tabBar()->count(), 2);
    }

    // Each entry's tooltip is its path; two files of one name show their folders.
    void recentFilesOfOneName() {
        QVERIFY(scratch->write("a/tree.vn", "box\n"));
        QVERIFY(scratch->write("b/tree.vn", "box\n"));
        QVERIFY(scratch->write("c.vn", "box\n"));
        startWindow();
        for (const char* name : {"a/tree.vn", "b/tree.vn", "c.vn"})
            openFile(name);
        auto* recent = window->findChild<QMenu*>("menuRecentFiles");
        QVERIFY(recent->toolTipsVisible());
        const QString a = QDir::toNativeSeparators(QFileInfo(path("a")).absoluteFilePath());
        const QString b = QDir::toNativeSeparators(QFileInfo(path("b")).absoluteFilePath());
        // Newest first. The folder is added where the name alone would be ambiguous, so c.vn
        // stands without one.
        QCOMPARE(menuEntries(recent),
                 (QStringList{"c.vn", "tree.vn (" + b + ")", "tree.vn (" + a + ")"}));
        QCOMPARE(recent->actions().at(0)->toolTip(), QFileInfo(path("c.vn")).absoluteFilePath());
    }

    // Scripts dropped on the window or on an editor open in tabs; other files are refused.
    void droppedScriptsOpen_data() {
        QTest::addColumn<bool>("onEditor");
        QTest::newRow("window") << false;
        QTest::newRow("editor") << true;
    }
    void droppedScriptsOpen() {
        QFETCH(bool, onEditor);
        QVERIFY(scratch->write("a.vn", "box\n"));
        // The extension in capitals must be recognised as a script too.
        QVERIFY(scratch->write("b.VN", "sphere\n"));
        QVERIFY(scratch->write("notes.txt", "text\n"));
        startWindow();
        QWidget* target = onEditor ? static_cast<QWidget*>(editor()) : window.data();
        const QString before = editor()->toPlainText();

        // Drag and drop events point to the data without owning it, so it has to outlive them.
        std::unique_ptr<QMimeData> refused(urlData({path("notes.txt")}));
        QDragEnterEvent enterRefused(QPoint(5, 5), Qt::CopyAction, refused.get(), Qt::LeftButton,
                                     {});
        QApplication::sendEvent(target, &enterRefused);
        // Refusal is required of the window itself; for the editor row either result passes.
        QVERIFY(!enterRefused.isAccepted() || onEditor);

        std::unique_ptr<QMimeData> scripts(
            urlData({path("a.vn"), path("b.VN"), path("notes.txt")}));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, scripts.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        // One script among the files is enough to accept the drag; the text file is left out at
        // the drop.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, scripts.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        // The starting tab plus a.vn and b.VN; notes.txt gets no tab.
        QCOMPARE(tabBar()->count(), 3);
        QCOMPARE(tabBar()->tabText(1), QString("a.vn"));
        QCOMPARE(tabBar()->tabText(2), QString("b.VN"));
        // Page 0 is the editor that was there before. Its text must be unchanged, as a plain text
        // field would have inserted the dropped addresses.
        QCOMPARE(qobject_cast<ScriptEditor*>(
                     window->findChild<QStackedWidget*>("editorStack")->widget(0))
                     ->toPlainText(),
                 before);
    }
};

int main(int argc, char** argv) {
    // A main() of its own instead of Qt's macro, because the surface format has to be set before
    // the application object exists.
    return runWindowTest<TestEditor>(argc, argv);
}

#include "tst_editor.moc"
