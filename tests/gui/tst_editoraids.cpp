// The editing aids of the script editor: find and replace, go to line, comment toggle,
// bracket matching, automatic indentation, undo and redo, zoom, the preferences, the error
// mark in the gutter and completion with kinds; in the window with real key events.

#include "gui/editor/BracketMatcher.h"
#include "gui/editor/CommentToggle.h"
#include "gui/editor/CompletionList.h"
#include "gui/editor/EditorSettings.h"
#include "gui/editor/FindBar.h"
#include "gui/editor/ScriptEditor.h"
#include "gui/editor/TextSearch.h"
#include "gui/window/PreferencesDialog.h"

#include "WindowTestKit.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>

using namespace Tesserin::Gui;

// Drives the script editor in two ways: some tests call the search, comment and bracket functions
// directly on a bare QTextDocument, the others open a window and send it key, mouse and wheel
// events. Window tests go through windowWith(), which needs the scratch folder that init() makes
// before each test or data row; cleanup() closes the window before it drops that folder. Widgets
// and actions are looked up by object name, so renaming one in the program breaks the tests here.
// Modal dialogs block their caller, so their answers are scheduled with answerDialog() before the
// key or action that opens them.
class TestEditorAids : public QObject, public WindowFixture {
    Q_OBJECT

    ScriptEditor* editor() const {
        // Gives the editor of the tab that is current at the time of the call. Tests with two tabs
        // therefore keep the earlier pointer and call this again after "newFile". The result is
        // null if the current page is no ScriptEditor.
        auto* stack = window->findChild<QStackedWidget*>("editorStack");
        return qobject_cast<ScriptEditor*>(stack->currentWidget());
    }
    FindBar* findBar() const { return window->findChild<FindBar*>("findBar"); }
    // Null for a name that no action bears, and the callers use the result without a check.
    QAction* action(const char* name) const { return window->findChild<QAction*>(name); }
    // Reads the modified state from what the user sees, the star that ends the tab's text, not
    // from the document.
    bool tabModified(int index) const {
        return window->findChild<QTabBar*>("scriptTabBar")->tabText(index).endsWith('*');
    }

    // A window with one tab, opened on a file holding `text`, its editor focused and the
    // cursor at `position` (-1: the end).
    ScriptEditor* windowWith(const QString& text, int position = 0) {
        // The order matters: the file must exist and its path must be among the dialog answers
        // before "open" is invoked, since that call asks for a file.
        scratch->write("script.vn", text.toUtf8());
        startWindow();
        dialogs->fileAnswers << scratch->path("script.vn");
        QMetaObject::invokeMethod(window, "open");
        // Key shortcuts and keyboard focus work only in the active window, so it is activated
        // before the editor takes the focus.
        QApplication::setActiveWindow(window);
        ScriptEditor* edit = editor();
        edit->setFocus();
        QTextCursor cursor = edit->textCursor();
        // The end is taken from the length of `text`, which equals the document's last position as
        // long as the file loads unchanged.
        cursor.setPosition(position < 0 ? int(text.size()) : position);
        edit->setTextCursor(cursor);
        return edit;
    }
    // The anchor goes to `start` and the moving end to `end`, as if the user had dragged from one
    // to the other; nothing is selected when they are equal.
    static void select(QTextEdit* edit, int start, int end) {
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    }
    // Runs `answer` on the modal dialog that `open` shows.
    template <class Dialog> static void answerDialog(std::function<void(Dialog*)> answer) {
        // The zero timer cannot fire before control is back in an event loop, normally the one the
        // modal dialog runs while its opener waits. `answer` is captured by value because this
        // function has returned by then. Callers must name Dialog, which cannot be deduced from a
        // lambda.
        QTimer::singleShot(0, [answer] {
            // The dialog may not be up yet when the timer fires, so this keeps processing events
            // until a modal widget of the expected type appears or the wait times out.
            QTRY_VERIFY(qobject_cast<Dialog*>(QApplication::activeModalWidget()));
            answer(qobject_cast<Dialog*>(QApplication::activeModalWidget()));
        });
    }

private slots:
    void init() {
        // A new folder for each test and data row, so that no file written by one is seen by the
        // next. The window is not started here, as many tests need only a document.
        scratch = std::make_unique<Scratch>();
        QVERIFY(scratch->isValid());
        QVERIFY(scratch->write("Examples/Default.vn", "box\n"));
        QVERIFY(scratch->makeFolder("Misc"));
    }
    void cleanup() {
        // Also runs after tests that never started a window, so closeWindow() has to cope with
        // that. The window goes first because its script lies in the scratch folder.
        closeWindow();
        scratch.reset();
    }

    // Where the next occurrence is, from a selection; -1 for none.
    void findText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionEnd");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<int>("found");
        // The cursor at 1 is inside the first "box", which starts before it, so the search goes on
        // to the one at 11.
        QTest::newRow("from the cursor") << "box sphere box"
                                         << "box" << 1 << 1 << false << false << false << 11;
        // A forward search starts at the end of the selection, 3, not at its start; otherwise Find
        // Next would stay on the same occurrence.
        QTest::newRow("steps over the selected one")
            << "box box"
            << "box" << 0 << 3 << false << false << false << 4;
        QTest::newRow("wraps at the end") << "box sphere box"
                                          << "box" << 11 << 14 << false << false << false << 0;
        // Nothing lies before position 0, so the search goes on from the end of the text and meets
        // the last "box" at 11.
        QTest::newRow("backward wraps at the start")
            << "box sphere box"
            << "box" << 0 << 3 << false << false << true << 11;
        // The search wraps all the way round to the selected occurrence, and that counts as found,
        // not as -1.
        QTest::newRow("only occurrence finds itself")
            << "a box"
            << "box" << 2 << 5 << false << false << false << 2;
        QTest::newRow("ignores case") << "Box"
                                      << "box" << 0 << 0 << false << false << false << 0;
        QTest::newRow("matches case") << "Box box"
                                      << "box" << 0 << 0 << true << false << false << 4;
        // The "box" in "boxes" at 0 is passed over since a letter follows it; the one at 6 stands
        // alone.
        QTest::newRow("whole words") << "boxes box"
                                     << "box" << 0 << 0 << false << true << false << 6;
        QTest::newRow("nothing found") << "sphere"
                                       << "box" << 0 << 0 << false << false << false << -1;
        // An empty needle would match at every position, so it has to count as not found.
        QTest::newRow("empty needle") << "box"
                                      << "" << 0 << 0 << false << false << false << -1;
    }
    void findText() {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionEnd);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(bool, backward);
        QFETCH(int, found);
        QTextDocument document(text);
        QTextCursor from(&document);
        from.setPosition(selectionStart);
        from.setPosition(selectionEnd, QTextCursor::KeepAnchor);
        // The qualified name is needed: inside this class a plain findText means the test slot
        // itself.
        const QTextCursor result =
            Tesserin::Gui::findText(&document, needle, from, {matchCase, wholeWord}, backward);
        // A null cursor is how the search reports no match; it is mapped to the -1 of the table.
        QCOMPARE(result.isNull() ? -1 : result.selectionStart(), found);
        // The expected piece is cut from the text, not taken from the needle, because the two may
        // differ in case: "Box" is found for "box".
        if (found >= 0)
            QCOMPARE(result.selectedText(), text.mid(found, needle.size()));
    }

    void replaceAll_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");
        QTest::newRow("every one") << "box\nbox box"
                                   << "box"
                                   << "dot" << false << "dot\ndot dot" << 3;
        // Each replacement contains the needle again. The search has to go on behind the inserted
        // text; if it looked there too, it would count more than 2 or never end.
        QTest::newRow("replacement holds the text") << "box box"
                                                    << "box"
                                                    << "boxbox" << false << "boxbox boxbox" << 2;
        QTest::newRow("whole words") << "box boxes"
                                     << "box"
                                     << "dot" << true << "dot boxes" << 1;
        // The needle includes the trailing blank, so just one blank is left between "a" and "b".
        QTest::newRow("to nothing") << "a box b"
                                    << "box "
                                    << "" << false << "a b" << 1;
        QTest::newRow("none") << "sphere"
                              << "box"
                              << "dot" << false << "sphere" << 0;
    }
    void replaceAll() {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(QString, replacement);
        QFETCH(bool, wholeWord);
        QFETCH(QString, expected);
        QFETCH(int, count);
        QTextDocument document(text);
        // Case is ignored in all rows here; only the whole word option varies. The return value is
        // the number of replacements made.
        QCOMPARE(Tesserin::Gui::replaceAll(&document, needle, replacement, {false, wholeWord}),
                 count);
        QCOMPARE(document.toPlainText(), expected);
        // One undo takes all of it back.
        if (count > 0) {
            // Row "every one" makes three replacements, and a single undo must bring back all
            // three. With a count of 0 there is no step to undo, hence the condition.
            document.undo();
            QCOMPARE(document.toPlainText(), text);
        }
    }

    // Ctrl+Shift+F and F3 as a user finds; the bar says when it wrapped or found nothing.
    void findBarWithKeys() {
        ScriptEditor* edit = windowWith("box\nsphere\nbox\n");
        // F3 with nothing to find yet opens the bar.
        QTest::keyClick(edit, Qt::Key_F3);
        QVERIFY(findBar()->isVisible());
        QTest::keyClick(findBar()->findField(), Qt::Key_Escape);
        QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(findBar()->isVisible());
        QVERIFY(!findBar()->replaceField()->isVisible());
        // The focus change may need a turn of the event loop, so it is waited for instead of
        // checked at once.
        QTRY_VERIFY(findBar()->findField()->hasFocus());
        QTest::keyClicks(findBar()->findField(), "box");
        QTest::keyClick(findBar()->findField(), Qt::Key_Return);
        QCOMPARE(edit->textCursor().selectionStart(), 0);
        // F3 is sent to the find field, not the editor: it has to work from there too. It moves
        // from the selected "box" at 0 to the one at 11, behind "box\nsphere\n".
        QTest::keyClick(findBar()->findField(), Qt::Key_F3);
        QCOMPARE(edit->textCursor().selectionStart(), 11);
        // No message without a wrap; this is the state that the next F3, which passes the end of
        // the text, is compared with.
        QCOMPARE(findBar()->message(), QString());
        QTest::keyClick(findBar()->findField(), Qt::Key_F3);
        QCOMPARE(edit->textCursor().selectionStart(), 0);
        QCOMPARE(findBar()->message(), QString("Wrapped around"));
        // Backward from the first occurrence wraps the other way, to the last one at 11.
        QTest::keyClick(findBar()->findField(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(edit->textCursor().selectionStart(), 11);

        // Nothing found: said so, and the selection stays.
        findBar()->findField()->clear();
        QTest::keyClicks(findBar()->findField(), "cone");
        QTest::keyClick(findBar()->findField(), Qt::Key_Return);
        QCOMPARE(findBar()->message(), QString("Not found"));
        QCOMPARE(edit->textCursor().selectionStart(), 11);

        // Escape closes the bar and gives the keyboard back, without entering full screen.
        QTest::keyClick(findBar()->findField(), Qt::Key_Escape);
        QVERIFY(!findBar()->isVisible());
        QTRY_VERIFY(edit->hasFocus());
        QVERIFY(!(window->windowState() & Qt::WindowFullScreen));
    }

    // Ctrl+H: replace one at a time, then all, which counts and undoes in one step.
    void replaceWithKeys() {
        ScriptEditor* edit = windowWith("box box box\n");
        QTest::keyClick(edit, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(findBar()->replaceField()->isVisible());
        QTest::keyClicks(findBar()->findField(), "box");
        QTest::keyClicks(findBar()->replaceField(), "dot");
        // The first Return selects an occurrence, the next replaces it.
        QTest::keyClick(findBar()->replaceField(), Qt::Key_Return);
        QCOMPARE(edit->toPlainText(), QString("box box box\n"));
        QTest::keyClick(findBar()->replaceField(), Qt::Key_Return);
        QCOMPARE(edit->toPlainText(), QString("dot box box\n"));
        // One of the three was replaced by hand above, so two are left to count.
        QCOMPARE(findBar()->replaceAll(), 2);
        QCOMPARE(findBar()->message(), QString("2 replaced"));
        QCOMPARE(edit->toPlainText(), QString("dot dot dot\n"));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        // A single undo takes back both replacements of replaceAll() but leaves the earlier one by
        // hand, which is a step of its own.
        QCOMPARE(edit->toPlainText(), QString("dot box box\n"));
        findBar()->findField()->setText("cone");
        QCOMPARE(findBar()->replaceAll(), 0);
        QCOMPARE(findBar()->message(), QString("Not found"));
    }

    void goToLine() {
        ScriptEditor* edit = windowWith("a\nb\nc\nd\n");
        answerDialog<QInputDialog>([](QInputDialog* dialog) {
            // Four lines each ending in a newline make five blocks, the last one empty, and the
            // dialog lets the user go to that one as well.
            QCOMPARE(dialog->intMaximum(), 5);
            auto* field = dialog->findChild<QSpinBox*>();
            // Selects the number already in the field, so that the typed "3" replaces it instead
            // of being added to its digits.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, "3");
            QTest::keyClick(field, Qt::Key_Return);
        });
        QTest::keyClick(edit, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(edit->textCursor().blockNumber(), 2);
        QCOMPARE(edit->textCursor().positionInBlock(), 0);
        // Cancelled: the cursor stays.
        answerDialog<QInputDialog>(
            [](QInputDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        QTest::keyClick(edit, Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(edit->textCursor().blockNumber(), 2);
    }

    // Each row: the text, a selection, the text after the toggle; toggling again gives the
    // first text back where `reverts`.
    void commentToggle_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("reverts");
        QTest::newRow("cursor line") << "box\nsphere\n" << 1 << 1 << "// box\nsphere\n" << true;
        // The marks go in at the smallest indentation of the chosen lines, column 2, for both
        // lines. The deeper line keeps its two extra blanks behind the mark, and so the second
        // toggle can restore it exactly.
        QTest::newRow("smallest indentation") << "  box\n    sphere\n"
                                              << 0 << 16 << "  // box\n  //   sphere\n"
                                              << true;
        QTest::newRow("blank lines stay") << "a\n\nb" << 0 << 4 << "// a\n\n// b" << true;
        // Position 4 is the start of "c". A selection that ends there covers nothing of that line,
        // so it stays as it is.
        QTest::newRow("selection ending at a line start")
            << "a\nb\nc" << 0 << 4 << "// a\n// b\nc" << true;
        // A mark is removed with or without a blank after it and at any indentation. This does not
        // revert: commenting "a" and "  b" again puts both marks at column 0 with a blank, which
        // is not the first text.
        QTest::newRow("takes marks away") << "// a\n  //b\n" << 0 << 10 << "a\n  b\n" << false;
        // Marks are taken away only if every line has one. Here "b" has none, so "// a" gets a
        // second mark, and the next toggle removes just one from each line.
        QTest::newRow("mixed lines are commented")
            << "// a\nb" << 0 << 6 << "// // a\n// b" << true;
        QTest::newRow("blank line only") << "\n\n" << 0 << 1 << "\n\n" << true;
    }
    void commentToggle() {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, expected);
        QFETCH(bool, reverts);
        QTextDocument document(text);
        QTextCursor cursor(&document);
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        toggleLineComments(cursor);
        QCOMPARE(document.toPlainText(), expected);
        if (reverts) {
            // The same cursor serves again: Qt moves its ends along with the edits, so it still
            // lies on the same lines.
            toggleLineComments(cursor);
            QCOMPARE(document.toPlainText(), text);
        }
        // After two toggles one undo takes back just the second, which leaves the commented text;
        // each toggle is thus a single undo step. Where the toggle changed nothing there is no
        // such step, so that row is left out of the check.
        document.undo();
        if (reverts && text != expected)
            QCOMPARE(document.toPlainText(), expected);
    }

    // Ctrl+/ on lines chosen with Shift and the arrows, and back.
    void commentToggleWithKeys() {
        ScriptEditor* edit = windowWith("box\nsphere\ndot\n");
        // Down to the start of the third line: the first two lines.
        QTest::keyClick(edit, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_Slash, Qt::ControlModifier);
        QCOMPARE(edit->toPlainText(), QString("// box\n// sphere\ndot\n"));
        QTest::keyClick(edit, Qt::Key_Slash, Qt::ControlModifier);
        QCOMPARE(edit->toPlainText(), QString("box\nsphere\ndot\n"));
        // The text is that of the file again, yet the tab keeps its star: the second toggle is a
        // further edit, not an undo.
        QVERIFY(tabModified(1));
    }

    void matchingBracket_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("partner");
        QTest::newRow("open brace") << "{ x 1 } box" << 0 << 6;
        QTest::newRow("close brace") << "{ x 1 } box" << 6 << 0;
        QTest::newRow("nested outer") << "{ { } }" << 0 << 6;
        // From the inner "}" at 4 the search runs backward and stops at the nearest open one, 2,
        // not at the outer 0.
        QTest::newRow("nested inner, backward") << "{ { } }" << 4 << 2;
        QTest::newRow("over lines") << "rule r {\n  box\n}" << 7 << 15;
        QTest::newRow("square") << "[a]" << 0 << 2;
        QTest::newRow("round") << "(x)" << 2 << 0;
        // Only brackets of the same kind are counted, so the "[" at 2 does not stop "{" from
        // pairing with the "}" at 4.
        QTest::newRow("other kinds do not count") << "{ [ } ]" << 0 << 4;
        QTest::newRow("unclosed") << "{ box" << 0 << -1;
        QTest::newRow("unopened") << "box }" << 4 << -1;
        QTest::newRow("no bracket") << "box" << 1 << -1;
        // The "{" in the comment would raise the depth to 2 and leave the first brace unclosed if
        // it were counted.
        QTest::newRow("commented-out line left out") << "{\n// rule r {\n}" << 0 << 14;
        // The "}" at 5 is behind "//" and must not count. A backward search reaches it before the
        // mark that makes it a comment, so it has to know where the comment of that line starts.
        QTest::newRow("backward over a comment") << "{ // }\n}" << 7 << 0;
        // A bracket inside a comment has no partner, even if the comment holds a matching one.
        QTest::newRow("inside a comment") << "// { }" << 3 << -1;
        QTest::newRow("past the end") << "{}" << 9 << -1;
        // The partner is 100000 lines away: one brace and 400000 characters put it at 400001. The
        // search must neither give up at some distance nor need too long for it.
        QTest::newRow("far apart") << "{" + QString("box\n").repeated(100000) + "}" << 0 << 400001;
        QTest::newRow("far apart, backward")
            << "{" + QString("box\n").repeated(100000) + "}" << 400001 << 0;
    }
    void matchingBracket() {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, partner);
        const QTextDocument document(text);
        QCOMPARE(Tesserin::Gui::matchingBracket(&document, position), partner);
    }

    // The editor marks the bracket beside the cursor and its partner.
    void bracketMarksFollowTheCursor() {
        ScriptEditor* edit = windowWith("rule r { box }\n", 7);
        QTest::keyClick(edit, Qt::Key_Right); // after "{"
        QList<int> marked;
        // Collects all extra selections, not just the bracket marks, so any other highlight the
        // editor adds through them would fail this test. Their order counts too.
        for (const QTextEdit::ExtraSelection& mark : edit->extraSelections())
            marked << mark.cursor.selectionStart();
        // The "{" at 7 is now just before the cursor, and its partner is at 13.
        QCOMPARE(marked, (QList<int>{7, 13}));
        // At 9 the cursor stands between a blank and "b", with no bracket on either side, so the
        // marks must be gone.
        QTest::keyClick(edit, Qt::Key_Right);
        QVERIFY(edit->extraSelections().isEmpty());
    }

    // Typing with real keys; "\n" in `keys` is the Return key.
    void autoIndent_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        QTest::newRow("after a brace") << "rule r {"
                                       << "\nbox"
                                       << "rule r {\n    box";
        QTest::newRow("keeps the indentation") << "  box"
                                               << "\nx"
                                               << "  box\n  x";
        // A line indented with a tab gets another tab for the deeper level, not four blanks, so
        // the two are not mixed.
        QTest::newRow("brace after a tab indent") << "\tr {"
                                                  << "\n"
                                                  << "\tr {\n\t\t";
        // Return first carries the four blanks over to the new line; "}" typed on that still blank
        // line then takes the level away.
        QTest::newRow("closing brace steps back") << "rule r {\n    box"
                                                  << "\n}"
                                                  << "rule r {\n    box\n}";
        // The brace steps back only if nothing but blanks stands before it; after "box" the
        // indentation stays.
        QTest::newRow("closing brace after text") << "    box"
                                                  << "}"
                                                  << "    box}";
        // Two blanks are less than one level; the brace removes what there is and stops at the
        // line start.
        QTest::newRow("short indent, brace") << "  "
                                             << "}"
                                             << "}";
        QTest::newRow("no indentation") << "box"
                                        << "\nx"
                                        << "box\nx";
    }
    void autoIndent() {
        QFETCH(QString, text);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        ScriptEditor* edit = windowWith(text, -1);
        for (const QChar key : keys) {
            if (key == u'\n')
                QTest::keyClick(edit, Qt::Key_Return);
            else
                QTest::keyClicks(edit, QString(key));
        }
        QCOMPARE(edit->toPlainText(), expected);
    }

    // Enter over a selection replaces it, indented as the line where it started.
    void enterOverSelection() {
        ScriptEditor* edit = windowWith("  box sphere\ndot");
        // The selection runs from the blank after "box" to behind the "d" of "dot". What is left
        // is "ot", which gets the two blanks of the first line.
        select(edit, 5, 14);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(edit->toPlainText(), QString("  box\n  ot"));
    }

    // Enter between a pair of braces puts the closing one on a line of its own.
    void enterBetweenBraces() {
        ScriptEditor* edit = windowWith("rule r {}", 8);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, "box");
        QCOMPARE(edit->toPlainText(), QString("rule r {\n    box\n}"));
        // Two undo steps: the first takes back the typed "box", the second everything Return put
        // in, both line breaks and the indentation together.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->toPlainText(), QString("rule r {}"));
    }

    void redoKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Shift+Z")
            << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier);
    }
    void redoKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ScriptEditor* edit = windowWith("box", -1);
        // Loading a file must not leave an undo step, or the user could undo the opened text away.
        QVERIFY(!action("actionUndo")->isEnabled());
        QTest::keyClicks(edit, " x");
        QVERIFY(action("actionUndo")->isEnabled());
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit->toPlainText(), QString("box"));
        QVERIFY(action("actionRedo")->isEnabled());
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(edit->toPlainText(), QString("box x"));
        // The menu's entries do the same.
        action("actionUndo")->trigger();
        QCOMPARE(edit->toPlainText(), QString("box"));
        action("actionRedo")->trigger();
        QCOMPARE(edit->toPlainText(), QString("box x"));
        action("actionSelectAll")->trigger();
        QCOMPARE(edit->textCursor().selectedText(), QString("box x"));
    }

    // Ctrl++, Ctrl+- and Ctrl with the wheel zoom every tab, and the zoom is kept.
    void zoom() {
        ScriptEditor* first = windowWith("box\n");
        QVERIFY(EditorSettings::evenWidths(first->font()));
        const int size = first->font().pointSize();
        QMetaObject::invokeMethod(window, "newFile");
        ScriptEditor* second = editor();
        second->setFocus();
        QTest::keyClick(second, Qt::Key_Plus, Qt::ControlModifier);
        // Ctrl with the equals key zooms in as well, for keyboards where plus is the shifted form
        // of that key.
        QTest::keyClick(second, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(second->font().pointSize(), size + 2);
        // The keys went to the second tab alone; the first must follow.
        QCOMPARE(first->font().pointSize(), size + 2);
        QTest::keyClick(second, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(first->font().pointSize(), size + 1);

        const QPointF at(10, 10);
        // An angle of 240 is two notches of a common mouse wheel, 120 each, and negative means
        // towards the user. From size + 1 the two steps lead to size - 1. The event goes to the
        // viewport because that is where a scroll area gets its wheel events.
        QWheelEvent down(at, second->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -240),
                         Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(second->viewport(), &down);
        QCOMPARE(second->font().pointSize(), size - 1);
        // Zooming is no change of the scripts.
        QVERIFY(!tabModified(0));
        QVERIFY(!tabModified(1));
        // Reads the stored settings anew, which shows that the zoom was saved at once and not only
        // when the window closes.
        QCOMPARE(EditorSettings::load().zoomedFont().pointSize(), size - 1);
        // Far out stops at a readable size.
        for (int i = 0; i < 100; ++i)
            QTest::keyClick(second, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(second->font().pointSize(), EditorSettings::smallestSize);

        action("actionZoomReset")->trigger();
        // The way back is exact even after steps past the lower bound, since it sets the zoom to 0
        // instead of counting steps.
        QCOMPARE(first->font().pointSize(), size);
        QCOMPARE(EditorSettings::load().zoom, 0);
    }

    // The dialog's choices reach every tab at once and are kept for the next start.
    void preferencesApplyToEveryTab() {
        ScriptEditor* first = windowWith("box\n");
        QMetaObject::invokeMethod(window, "newFile");
        ScriptEditor* second = editor();
        answerDialog<PreferencesDialog>([](PreferencesDialog* dialog) {
            auto* size = dialog->findChild<QSpinBox*>("fontSize");
            QTest::keyClick(size, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(size, "15");
            auto* tabs = dialog->findChild<QSpinBox*>("tabWidth");
            QTest::keyClick(tabs, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(tabs, "8");
            auto* theme = dialog->findChild<QComboBox*>("theme");
            // Chosen by its visible text, so the order of the entries may change but the wording
            // "Dark" may not.
            theme->setCurrentIndex(theme->findText("Dark"));
            auto* samples = dialog->findChild<QSpinBox*>("samples");
            QTest::keyClick(samples, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(samples, "2");
            QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
        action("actionPreferences")->trigger();
        for (ScriptEditor* edit : {first, second}) {
            QCOMPARE(edit->font().pointSize(), 15);
            // The tab width is set in characters but the editor keeps it in pixels: 8 times the
            // width of a blank in the new font. It has to be worked out again whenever the font
            // changes.
            QCOMPARE(edit->tabStopDistance(),
                     8.0 * edit->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
            // Lightness runs from 0 to 255, so below 128 means a dark background without fixing
            // the exact colour.
            QVERIFY(edit->palette().color(QPalette::Base).lightness() < 128);
        }
        QVERIFY(!tabModified(0));
        QVERIFY(!tabModified(1));
        const EditorSettings kept = EditorSettings::load();
        QCOMPARE(kept.tabWidth, 8);
        QCOMPARE(kept.theme, EditorTheme::Dark);
        QCOMPARE(kept.zoomedFont().pointSize(), 15);
        // The sample count is not part of EditorSettings; it is read back through EngineWidget.
        QCOMPARE(EngineWidget::samplesSetting(), 2);

        // Cancel keeps everything as it was.
        answerDialog<PreferencesDialog>([](PreferencesDialog* dialog) {
            auto* tabs = dialog->findChild<QSpinBox*>("tabWidth");
            QTest::keyClick(tabs, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(tabs, "2");
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        action("actionPreferences")->trigger();
        // The 2 typed into the field was dropped, and the 8 confirmed before is still stored.
        QCOMPARE(EditorSettings::load().tabWidth, 8);
    }

    // Stored settings out of range or garbled are taken within bounds.
    void settingsWithinBounds() {
        // Written past the dialog, whose fields could not hold such values, into the place where
        // EditorSettings::load() reads.
        QSettings settings("Quorvane Software", "Tesserin");
        settings.setValue("editor/tabWidth", 1000);
        settings.setValue("editor/zoom", -500);
        settings.setValue("editor/theme", 9);
        settings.setValue("editor/font", "not a font");
        settings.sync();
        const EditorSettings loaded = EditorSettings::load();
        QCOMPARE(loaded.tabWidth, EditorSettings::widestTab);
        // Neither the unusable font nor a zoom of -500 may give a size below the smallest one.
        QCOMPARE(loaded.zoomedFont().pointSize(), EditorSettings::smallestSize);
        // An unknown theme number falls back to following the desktop instead of being moved to
        // the nearest valid one.
        QCOMPARE(loaded.theme, EditorTheme::FollowDesktop);
    }

    // The gutter marks the error's line; the mark stays while the cursor moves and the line
    // is edited, follows the line when lines are added above, and goes with a good build.
    void gutterMarksTheErrorLine() {
        ScriptEditor* edit = windowWith("box\n}\n");
        QMetaObject::invokeMethod(window, "render");
        // Lines count from 0 here: the stray "}" is on the second line.
        QCOMPARE(edit->errorMarkLine(), 1);
        const auto markShown = [edit](int line) {
            // Looks at the painted gutter, not at a stored number. The middle of the line in
            // document coordinates, less the scroll position, gives the row of pixels to search,
            // which takes the gutter and the text to have the same top edge.
            const QImage picture = edit->lineNumberGutter()->grab().toImage();
            const QTextBlock block = edit->document()->findBlockByNumber(line);
            const int y =
                int(edit->document()->documentLayout()->blockBoundingRect(block).center().y()) -
                edit->verticalScrollBar()->value();
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                // Takes any clearly red pixel as the mark, so its shape and exact shade are free
                // to change; grey line numbers do not pass, as their three parts are alike.
                if (c.red() > 180 && c.green() < 120 && c.blue() < 120)
                    return true;
            }
            return false;
        };
        QVERIFY(markShown(1));
        QVERIFY(!markShown(0));
        QTest::keyClick(edit, Qt::Key_Down);
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, " ");
        // Ctrl+Home moves the cursor away from the error's line, and also prepares the Return
        // below, which must go in above that line.
        QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(edit->errorMarkLine(), 1);
        QVERIFY(markShown(1));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(edit->errorMarkLine(), 2);
        edit->setPlainText("box\n");
        QMetaObject::invokeMethod(window, "render");
        // -1 stands for no mark.
        QCOMPARE(edit->errorMarkLine(), -1);
    }

    // Each entry shows its kind beside it; the list is wide enough for both; "cylinder",
    // which draws nothing, is not offered.
    void completionKinds_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("kind");
        QTest::newRow("primitive") << "sph"
                                   << "sphere"
                                   << "primitive";
        // "tree" is the rule that the script itself defines, so the list has to be filled from the
        // text as well as from the built-in words.
        QTest::newRow("rule") << "tre"
                              << "tree"
                              << "rule";
        QTest::newRow("set command") << "bac"
                                     << "background"
                                     << "set command";
        QTest::newRow("keyword") << "bri"
                                 << "brightness"
                                 << "keyword";
        QTest::newRow("cylinder") << "cyl"
                                  << ""
                                  << "";
    }
    void completionKinds() {
        QFETCH(QString, typed);
        QFETCH(QString, word);
        QFETCH(QString, kind);
        ScriptEditor* edit = windowWith("rule tree { box }\n", -1);
        QTest::keyClicks(edit, typed);
        QAbstractItemView* popup = edit->completer()->popup();
        if (word.isEmpty()) {
            QVERIFY(!popup->isVisible());
            return;
        }
        // The list may open only after some events have run, so its showing is waited for.
        QTRY_VERIFY(popup->isVisible());
        const QAbstractItemModel* shown = popup->model();
        // The popup's model holds just the entries that fit the typed letters, so row 0 is the
        // first one on offer.
        QCOMPARE(shown->index(0, 0).data().toString(), word);
        QCOMPARE(shown->index(0, 0).data(completionKindRole).toString(), kind);
        // The entries make room for their kinds, and the widest fits without being cut.
        QVERIFY(popup->sizeHintForColumn(0) >
                popup->fontMetrics().horizontalAdvance(word + " " + kind));
        QVERIFY(popup->viewport()->width() >= popup->sizeHintForColumn(0));
    }
};

// The class is defined in this .cpp, so the .moc include after main() has to stay: it holds the
// meta-object through which Qt Test finds the slots.
int main(int argc, char** argv) {
    return runWindowTest<TestEditorAids>(argc, argv);
}

#include "tst_editoraids.moc"
