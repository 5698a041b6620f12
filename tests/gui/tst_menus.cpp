// The window's vocabulary: every action, the menus and toolbars, the Examples menu built
// from the folder tree, the template submenus, the about box, the web links, and the Edit
// commands on the current editor.

#include "gui/view/EngineWidget.h"
#include "gui/view/FinalPicturePane.h"
#include "gui/window/MainWindow.h"
#include "gui/window/ProgramVersion.h"
#include "trace/FinalPicture.h"

#include "../support/LogRecorder.h"
#include "WindowTestKit.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMenuBar>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QUrl>

#include <memory>

using namespace Tesserin::Gui;

// Takes the URLs the desktop is asked to open, instead of a browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Filled in order of arrival, so comparing the whole list catches a second, unwanted request
    // as well as a missing one.
    QList<QUrl> urls;
public slots:
    // Must stay a slot under this name: setUrlHandler gets "openUrl" as text and finds it through
    // the meta-object.
    void openUrl(const QUrl& url) { urls.append(url); }
};

// Drives a real window over a scratch folder. A test first writes the scripts, templates or pages
// it needs, then calls startWindow, because the menus are built from the folders found at start.
// It then triggers actions and reads the result from the menus, the tabs, the recorded log lines,
// or dialogs, which holds the questions asked and the answers prepared for them. The helpers below
// look widgets up again at each call, so they stay right after a tab change.
class TestMenus : public QObject, public WindowFixture {
    Q_OBJECT

    QAction* action(const QString& name) const {
        auto* found = window->findChild<QAction*>(name);
        // qFatal instead of QVERIFY: QVERIFY leaves with a plain return, which does not compile in
        // a function that returns a value. A wrong name therefore ends the whole run, not one
        // test.
        if (!found)
            qFatal("no action %s", qPrintable(name));
        return found;
    }
    // Takes the title as written in the code, with its ampersand, for example "&File".
    QMenu* menuBarMenu(const QString& title) const {
        // Separators on the bar have no menu, so menu() has to be tested before its title is read.
        for (QAction* entry : window->menuBar()->actions())
            if (entry->menu() && entry->menu()->title() == title)
                return entry->menu();
        // qFatal does not return, so no value is needed after it.
        qFatal("no menu %s", qPrintable(title));
    }
    QTabBar* tabBar() const { return window->findChild<QTabBar*>("scriptTabBar"); }
    // The current editor is the page the stack shows, so the result changes with the current tab.
    // It is null when the stack has no page, since qobject_cast passes null through. Keep the
    // pointer if a test needs the same editor after switching tabs.
    QTextEdit* editor() const {
        auto* stack = window->findChild<QStackedWidget*>("editorStack");
        return qobject_cast<QTextEdit*>(stack->currentWidget());
    }

private slots:
    // Runs before each test and each data row, so no row sees the files of another. If the check
    // fails, Qt Test skips the test function.
    void init() {
        scratch = std::make_unique<Scratch>();
        QVERIFY(scratch->isValid());
    }
    // The window goes first, while the Scratch object it was started on still exists. Also runs
    // after a failed check, so tests need no clean-up of their own for these two.
    void cleanup() {
        closeWindow();
        scratch.reset();
    }

    // Each row describes one action as it must be in a window just started, with neither an
    // Examples nor a Misc folder.
    void actions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("statusTip");
        QTest::addColumn<bool>("hasIcon");
        QTest::addColumn<bool>("enabled");
        // The name is both the row's tag and its first column. The values must be streamed in the
        // order of the columns above. A lone false at the end of a row is hasIcon; enabled is left
        // at true except for Cut and Copy, which need a selection.
        auto row = [](const char* name, const char* text, const char* shortcut,
                      const char* statusTip, bool hasIcon, bool enabled = true) {
            QTest::newRow(name) << name << text << shortcut << statusTip << hasIcon << enabled;
        };
        row("actionFullScreen", "F&ullscreen", "Ctrl+F", "", false);
        row("actionCopyCamera", "&Copy Camera settings to Vornic Window", "", "", false);
        row("actionSaveBitmap", "&Save as bitmap...", "", "", false);
        row("actionNew", "&New", "Ctrl+N", "Create a new file", true);
        row("actionOpen", "&Open...", "Ctrl+O", "Open an existing file", true);
        row("actionSave", "&Save", "Ctrl+S", "Save the script to disk", true);
        row("actionSaveAs", "Save &As...", "", "Save the script under a new name", true);
        row("actionCloseTab", "&Close Tab", "Ctrl+W", "Close this tab", true);
        row("actionReopenTabs", "Reopen &Tabs at Start", "",
            "Open the tabs of the last run when Tesserin starts", false);
        row("actionExit", "E&xit Application", "Ctrl+Q", "Exit the application", true);
        row("actionCut", "Cu&t", "Ctrl+X", "Cut the current selection's contents to the clipboard",
            true, false);
        row("actionCopy", "&Copy", "Ctrl+C",
            "Copy the current selection's contents to the clipboard", true, false);
        row("actionPaste", "&Paste", "Ctrl+V",
            "Paste the clipboard's contents into the current selection", true);
        row("actionRender", "&Render", "F5", "Render the current ruleset", true);
        row("actionResetView", "Reset View", "", "Resets the viewport", false);
        row("actionFitView", "&Fit View", "Ctrl+0", "Frames the whole structure without turning it",
            false);
        row("actionFastDrawing", "Fast drawing while moving", "",
            "Draws wire boxes while a large structure is dragged", false);
        row("actionAbout", "&About", "", "Show the About box", true);
        row("actionVornicReference", "Vornic &Reference", "F1",
            "Show the description of the Vornic language", true);
        row("actionHomePage", "&Project Homepage (web link)", "",
            "Open the SourceForge project page in a browser.", true);
        row("actionReference", "&Tesserin Reference (web link)", "",
            "Open a Tesserin reference web page in a browser.", true);
        row("actionGallery", "&Flickr Tesserin Group (web link)", "",
            "Opens the main Flickr group for Tesserin creations.", true);
    }
    void actions() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, shortcut);
        QFETCH(QString, statusTip);
        QFETCH(bool, hasIcon);
        QFETCH(bool, enabled);
        startWindow();
        QAction* a = action(name);
        QCOMPARE(a->text(), text);
        QCOMPARE(a->shortcut(), QKeySequence(shortcut));
        QCOMPARE(a->statusTip(), statusTip);
        QCOMPARE(!a->icon().isNull(), hasIcon);
        QCOMPARE(a->isEnabled(), enabled);
        // The checkable actions are named here instead of in a column. The comparison works both
        // ways: a listed action that lost its check mark fails, and so does another row's action
        // that gained one.
        QCOMPARE(a->isCheckable(), name == "actionFullScreen" || name == "actionFastDrawing" ||
                                       name == "actionReopenTabs");
    }

    void menusAndToolbars() {
        // Both folders must exist, even empty: without them a disabled "Unable to locate" entry
        // stands in the menus, and the template submenus are not there.
        QVERIFY(scratch->makeFolder("Examples"));
        QVERIFY(scratch->makeFolder("Misc"));
        startWindow();
        QStringList bar;
        // The bar is compared as one list, so a missing, extra or moved menu fails, and so does a
        // lost separator before Examples.
        for (QAction* entry : window->menuBar()->actions())
            bar << (entry->isSeparator() ? "-" : entry->text());
        QCOMPARE(bar,
                 (QStringList{"&File", "&Edit", "&Render", "&View", "-", "&Examples", "&Help"}));
        // In the lists from menuEntries, "-" is a separator, a trailing ">" marks a submenu and
        // square brackets mark a disabled entry.
        QCOMPARE(menuEntries(menuBarMenu("&File")),
                 (QStringList{"&New", "&Open...", "Recent &Files>", "&Save", "Save &As...",
                              "Export mesh...", "Mesh up axis>", "Instance glTF boxes", "-",
                              "Reopen &Tabs at Start", "&Close Tab", "E&xit Application"}));
        // Undo, Redo, Cut and Copy are in brackets because a new window has no edit to take back
        // and no selection. Paste does not depend on either and stays enabled.
        QCOMPARE(
            menuEntries(menuBarMenu("&Edit")),
            (QStringList{"[&Undo]",        "[&Redo]",         "-",           "[Cu&t]",
                         "[&Copy]",        "&Paste",          "Select &All", "-",
                         "&Find...",       "R&eplace...",     "Find &Next",  "Find Pre&vious",
                         "&Go to Line...", "Toggle Co&mment", "-",           "Zoom &In",
                         "Zoom &Out",      "Reset &Zoom",     "-",           "Preference&s..."}));
        QCOMPARE(menuEntries(menuBarMenu("&Render")),
                 (QStringList{"&Render", "Build while typing", "Template Render to Clipboard>",
                              "Template Render to File...>", "-", "&Fit View",
                              "Fast drawing while moving", "-", "F&ullscreen", "&Save as bitmap...",
                              "&Copy Camera settings to Vornic Window", "Final picture"}));
        QCOMPARE(menuEntries(menuBarMenu("&View")),
                 (QStringList{"Save view...", "Views>", "Write view into script>", "Delete view>",
                              "-", "Seed gallery", "-", "&Reference Pane"}));
        // In a new window the separator after the fixed views is the last entry.
        QCOMPARE(menuEntries(submenu(menuBarMenu("&View"), "Views")),
                 (QStringList{"Front", "Back", "Left", "Right", "Top", "Bottom", "Iso", "-"}));
        QCOMPARE(
            menuEntries(menuBarMenu("&Help")),
            (QStringList{"Vornic &Reference", "&About", "-", "&Project Homepage (web link)",
                         "&Tesserin Reference (web link)", "&Flickr Tesserin Group (web link)"}));

        QStringList bars;
        // findChildren follows the order of the child objects, not places on the screen, so the
        // expected list also depends on the order in which the toolbars are added to the window.
        for (QToolBar* toolBar : window->findChildren<QToolBar*>())
            bars << toolBar->windowTitle();
        QCOMPARE(bars, (QStringList{"File", "Edit", "Random", "Render"}));
    }

    // Sub-folders first, then scripts, each by name ignoring case; only ".vn" files; empty
    // folders shown. The scan happens before the log pane exists, so "Found item:" lines
    // reach the debugger channel only, in stack order.
    void examplesMenuFollowsTheFolderTree() {
        // notes.txt and C.vn.bak must be left out: the name has to end in ".vn", not just contain
        // it. Nature is written before Geometry, so the order of creation would not pass for
        // sorting.
        for (const char* file : {"Examples/a.vn", "Examples/notes.txt", "Examples/Nature/b.vn",
                                 "Examples/Geometry/c.vn", "Examples/Geometry/C.vn.bak"})
            QVERIFY(scratch->write(file, "box\n"));
        QVERIFY(scratch->makeFolder("Examples/Geometry/empty"));
        // Must exist before startWindow, since the lines looked for are logged while the window is
        // being built.
        LogRecorder log;
        startWindow();

        QMenu* examples = menuBarMenu("&Examples");
        QCOMPARE(menuEntries(examples), (QStringList{"Geometry>", "Nature>", "a.vn"}));
        QMenu* geometry = submenu(examples, "Geometry");
        QCOMPARE(menuEntries(geometry), (QStringList{"empty>", "c.vn"}));
        // The empty folder has a submenu, but nothing in it.
        QCOMPARE(menuEntries(submenu(geometry, "empty")), QStringList());
        QCOMPARE(menuEntries(submenu(examples, "Nature")), QStringList{"b.vn"});
        QVERIFY(!geometry->icon().isNull());

        QStringList found;
        // Other lines may be logged during the start, so the scan's lines are picked out before
        // the comparison.
        for (const QString& line : log.lines)
            if (line.startsWith("Found item:"))
                found << line;
        // The order differs from the menu's. The top folder gives a.vn and puts Geometry and then
        // Nature on the stack; Nature comes off first with b.vn, then Geometry with c.vn.
        QCOMPARE(found, (QStringList{"Found item:a.vn", "Found item:b.vn", "Found item:c.vn"}));

        // Choosing an entry opens a copy of its script in a new tab, named after it; saving
        // the copy asks for a name instead of writing over the example.
        QAction* c = geometry->actions().last();
        // Scripts follow sub-folders, so last() is c.vn and not "empty". The entry carries the
        // full path of its script as data.
        QCOMPARE(c->data().toString(), scratch->path("Examples/Geometry/c.vn"));
        c->trigger();
        // Tab 0 is the one opened at start, so the first copy lands at index 1.
        QCOMPARE(tabBar()->count(), 2);
        QCOMPARE(tabBar()->tabText(1), QString("c.vn"));
        QCOMPARE(editor()->toPlainText(), QString("box\n"));
        c->trigger();
        // A name already in use gets a number before its extension: the second copy of c.vn
        // becomes "c 1.vn". Typing in it then adds the asterisk of a changed tab.
        QCOMPARE(tabBar()->tabText(2), QString("c 1.vn"));
        QTest::keyClicks(editor(), "sphere ");
        QCOMPARE(tabBar()->tabText(2), QString("c 1.vn*"));
        // The slot is called by name. invokeMethod returns false when there is no such slot, so
        // this check catches a renamed one; it does not tell whether anything was saved.
        QVERIFY(QMetaObject::invokeMethod(window, "save"));
        QCOMPARE(dialogs->asked.size(), 1);
        QCOMPARE(dialogs->asked[0].kind, QString("save"));
        // The example on disk still holds its first text, without the typed "sphere ".
        QCOMPARE(readFile(scratch->path("Examples/Geometry/c.vn")), QString("box\n"));
        // An untouched copy closes without a question.
        tabBar()->setCurrentIndex(1);
        QVERIFY(QMetaObject::invokeMethod(window, "closeTab"));
        // Still the one save dialog from above, so closing asked nothing, and three tabs have
        // become two.
        QCOMPARE(dialogs->asked.size(), 1);
        QCOMPARE(tabBar()->count(), 2);
    }

    // Render > Final picture traces what the view shows, at the view's size, and follows
    // the builds.
    void finalPictureTracesTheView() {
        startWindow();
        editor()->setPlainText("box\n");
        action("actionRender")->trigger();
        QAction* finalPicture = window->findChild<QAction*>("actionFinalPicture");
        QVERIFY(finalPicture);
        QCOMPARE(finalPicture->shortcut(), QKeySequence(Qt::Key_F7));
        finalPicture->trigger();
        auto* pane = window->findChild<FinalPicturePane*>();
        QVERIFY(pane && pane->isVisible());
        // The picture arrives after trigger returns, so the test polls while events are handled,
        // for up to a minute. The second condition ends the wait at once where the pane reports
        // that it cannot trace.
        QTRY_VERIFY_WITH_TIMEOUT(pane->samples() >= 1 || pane->status().startsWith("Cannot trace"),
                                 60000);
        const Tesserin::Scene::Camera& camera = window->findChild<EngineWidget*>()->camera();
        // Without a tracer there is no picture to compare, and the test has then checked just the
        // pane and its message.
        if (Tesserin::Trace::available()) {
            QCOMPARE(pane->picture().size(),
                     QSize(camera.viewportWidth(), camera.viewportHeight()));
            // A new build is traced again, on its own background.
            editor()->setPlainText("set background #ff0000\nbox\n");
            action("actionRender")->trigger();
            // The sample count alone could still belong to the first picture. The corner pixel
            // lies outside the box and shows the background, so pure red there proves that the new
            // script was traced.
            QTRY_VERIFY_WITH_TIMEOUT(
                pane->samples() >= 1 && pane->picture().pixel(0, 0) == qRgb(255, 0, 0), 60000);
        }
        pane->stop();
    }

    // The files are written in another order than the menus must show, for example b.vn before
    // A.vn and folder c before B, so listing them as created would fail.
    void namesSortIgnoringCase() {
        for (const char* file :
             {"Examples/b.vn", "Examples/A.vn", "Examples/c/x.vn", "Examples/B/y.vn",
              "Misc/b.rendertemplate", "Misc/A.rendertemplate", "Misc/notes.txt"})
            QVERIFY(scratch->write(file, "box\n"));
        startWindow();
        QCOMPARE(menuEntries(menuBarMenu("&Examples")), (QStringList{"B>", "c>", "A.vn", "b.vn"}));
        const QStringList templates = {"A.rendertemplate", "b.rendertemplate"};
        // Both submenus are filled from the same Misc folder and must agree. notes.txt is left out
        // of both.
        for (const char* name : {"menuTemplateClipboard", "menuTemplateFile"}) {
            const auto* menu = window->findChild<QMenu*>(name);
            QCOMPARE(menuEntries(menu), templates);
            // Template entries carry the bare file name as data, unlike Examples entries, which
            // carry the full path.
            QCOMPARE(menu->actions()[0]->data().toString(), QString("A.rendertemplate"));
            QVERIFY(!menu->icon().isNull());
        }
    }

    // Neither folder is made here. Each menu then holds one disabled entry in place of its
    // contents, so in Render a single entry replaces both template submenus.
    void missingFoldersGiveDisabledEntries() {
        startWindow();
        const QString missing = "[Unable to locate: " + scratch->path("[not found]") + "]";
        QCOMPARE(menuEntries(menuBarMenu("&Examples")), QStringList{missing});
        QCOMPARE(menuEntries(menuBarMenu("&Render")),
                 (QStringList{"&Render", "Build while typing", missing, "-", "&Fit View",
                              "Fast drawing while moving", "-", "F&ullscreen", "&Save as bitmap...",
                              "&Copy Camera settings to Vornic Window", "Final picture"}));
    }

    // A folder link back up the tree is listed once, not followed for ever.
    void folderLinkLoopEnds() {
        QVERIFY(scratch->write("Examples/Loop/a.vn", "box\n"));
        // QFile::link takes the target first and the link's name second. Following it would give
        // Examples, Loop, back, Loop, back and so on without end.
        QVERIFY(QFile::link(scratch->path("Examples"), scratch->path("Examples/Loop/back")));
        startWindow();
        QMenu* loop = submenu(menuBarMenu("&Examples"), "Loop");
        QCOMPARE(menuEntries(loop), (QStringList{"back>", "a.vn"}));
        // The link still gets its submenu, but that stays empty because the folder it leads to has
        // been listed already.
        QCOMPARE(menuEntries(submenu(loop, "back")), QStringList());
    }

    // A part of -1 is left out together with its dot, and a code name is joined on with one space.
    void versionText_data() {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("codeName");
        QTest::addColumn<QString>("text");
        // This code name starts with a space of its own. With the joining space that makes two, as
        // the about box shows them.
        QTest::newRow("this build") << 0 << 8 << 5 << -1 << " (\"Velloria\")"
                                    << "0.8.5  (\"Velloria\")";
        QTest::newRow("all four") << 1 << 2 << 3 << 4 << ""
                                  << "1.2.3.4";
        // The missing revision leaves no gap: the build number 7 moves up to third place.
        QTest::newRow("no revision, a build") << 1 << 2 << -1 << 7 << "x"
                                              << "1.2.7 x";
        // The minor number 0 is printed, so zero counts as a real part and does not mean "absent".
        QTest::newRow("major and minor only") << 10 << 0 << -1 << -1 << ""
                                              << "10.0";
    }
    void versionText() {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, revision);
        QFETCH(int, build);
        QFETCH(QString, codeName);
        QFETCH(QString, text);
        QCOMPARE(ProgramVersion(major, minor, revision, build, codeName).longText(), text);
        // A default version has four zeros, not four absent parts, so all of them are printed.
        QCOMPARE(ProgramVersion().longText(), QString("0.0.0.0"));
    }

    // Every "$VERSION$" (exactly that) becomes the version text with its two spaces.
    void aboutBoxShowsTheVersion() {
        QVERIFY(scratch->write("Misc/about.html",
                               "<p>Tesserin $VERSION$</p><p>$VERSION$, not $version$</p>"));
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        // The format follows from the ".jpg" ending. save returns false where Qt cannot write
        // JPEG, and the test then stops here instead of failing later on hasPicture.
        QVERIFY(picture.save(scratch->path("Misc/icon.jpg")));
        startWindow();
        action("actionAbout")->trigger();
        QCOMPARE(dialogs->asked.size(), 1);
        QCOMPARE(dialogs->asked[0].caption, QString("About Tesserin"));
        const QString version = "0.8.5  (\"Velloria\")";
        // Both placeholders are replaced, while the lower-case one is kept, so the search minds
        // case.
        QCOMPARE(dialogs->asked[0].text,
                 "<p>Tesserin " + version + "</p><p>" + version + ", not $version$</p>");
        QVERIFY(dialogs->asked[0].hasPicture);
    }

    void aboutBoxWithoutPage() {
        QVERIFY(scratch->makeFolder("Misc"));
        startWindow();
        // Recorded from here on, after the start, so that the list below can be compared whole:
        // one line, and no about box.
        LogRecorder log;
        action("actionAbout")->trigger();
        QVERIFY(dialogs->asked.isEmpty());
        QCOMPARE(log.lines, QStringList{"Could not open about.html..."});
    }

    // Rows with a settings key move one site to another host. The path stays as it is:
    // reference.php keeps its place behind the new host.
    void webLinks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("settingsKey");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("url");
        QTest::newRow("home, default host") << "actionHomePage"
                                            << ""
                                            << ""
                                            << "https://tesserin.sourceforge.net/";
        QTest::newRow("reference, default host")
            << "actionReference"
            << ""
            << ""
            << "https://tesserin.sourceforge.net/reference.php";
        QTest::newRow("gallery, default host") << "actionGallery"
                                               << ""
                                               << ""
                                               << "https://www.flickr.com/groups/tesserin/";
        QTest::newRow("reference, moved site") << "actionReference"
                                               << "links/projectHost"
                                               << "tesserin.example.org"
                                               << "https://tesserin.example.org/reference.php";
        QTest::newRow("gallery, moved site") << "actionGallery"
                                             << "links/galleryHost"
                                             << "photos.example.org"
                                             << "https://photos.example.org/groups/tesserin/";
        // Only a host is taken from the setting.
        QTest::newRow("setting with a path and a scheme") << "actionHomePage"
                                                          << "links/projectHost"
                                                          << "file:///etc/passwd?x"
                                                          << "https://tesserin.sourceforge.net/";
        // A value with a user part is not a plain host name either, so the default host is used,
        // as in the row above.
        QTest::newRow("setting with a user name") << "actionGallery"
                                                  << "links/galleryHost"
                                                  << "me@evil.example"
                                                  << "https://www.flickr.com/groups/tesserin/";
    }
    void webLinks() {
        QFETCH(QString, name);
        QFETCH(QString, settingsKey);
        QFETCH(QString, host);
        QFETCH(QString, url);
        // Stored before the window starts, so the value counts whether it is read at the start or
        // at the click.
        if (!settingsKey.isEmpty())
            QSettings("Quorvane Software", "Tesserin").setValue(settingsKey, host);
        UrlRecorder recorder;
        // Takes over the https scheme alone. The handler is global to the program, so it has to be
        // removed again.
        QDesktopServices::setUrlHandler("https", &recorder, "openUrl");
        startWindow();
        LogRecorder log;
        action(name)->trigger();
        // Removed before the checks, because a failed QCOMPARE returns at once and would leave the
        // handler pointing at a recorder that no longer exists.
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(recorder.urls, QList<QUrl>{QUrl(url)});
        QCOMPARE(log.lines, QStringList{"Launching web browser..."});
    }

    // Cut and Copy follow the current editor's selection, also across tabs; all three act on
    // the current editor.
    void editActionsFollowTheSelection() {
        // Default.vn is what the window opens at start, so the first tab has a known text.
        QVERIFY(scratch->write("Examples/Default.vn", "box sphere"));
        startWindow();
        QAction* cut = action("actionCut");
        QAction* copy = action("actionCopy");
        QVERIFY(!cut->isEnabled() && !copy->isEnabled());

        // textCursor returns a copy. Moving it with KeepAnchor selects characters 0 to 3, "box",
        // but the editor changes only when the copy is set back.
        QTextCursor cursor = editor()->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        editor()->setTextCursor(cursor);
        QVERIFY(cut->isEnabled() && copy->isEnabled());
        copy->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString("box"));
        // Cutting removes the selection along with the text, which has to switch both actions off
        // again. The space after "box" stays.
        cut->trigger();
        QCOMPARE(editor()->toPlainText(), QString(" sphere"));
        QVERIFY(!cut->isEnabled() && !copy->isEnabled());

        editor()->selectAll();
        // Kept because editor() returns the new tab's editor after newFile.
        QTextEdit* first = editor();
        QVERIFY(copy->isEnabled());
        QVERIFY(QMetaObject::invokeMethod(window, "newFile"));
        // The first tab still has its selection; the new current editor has none, and that one
        // decides.
        QVERIFY(!cut->isEnabled() && !copy->isEnabled());
        QApplication::clipboard()->setText("pasted");
        action("actionPaste")->trigger();
        // The cursor of a new file stands at its start, so the pasted text comes before the
        // placeholder line. The first editor must not receive it.
        QCOMPARE(editor()->toPlainText(), QString("pasted// Write Vornic code here...\n"));
        QCOMPARE(first->toPlainText(), QString(" sphere"));
        tabBar()->setCurrentIndex(0);
        // No selection changes here. Going back to tab 0 must be enough to switch the actions on,
        // from the selection that editor kept.
        QVERIFY(cut->isEnabled() && copy->isEnabled());

        // The answer is assigned, not appended, so each round starts with exactly one, whether or
        // not the round before used it.
        while (tabBar()->count() > 0) {
            dialogs->boxAnswers = {QMessageBox::Discard}; // close without saving
            QVERIFY(QMetaObject::invokeMethod(window, "closeTab"));
        }
        // With no editor left, Cut and Copy must be off, and Paste must report the missing tab
        // instead of reaching for an editor.
        QVERIFY(!cut->isEnabled() && !copy->isEnabled());
        LogRecorder log;
        action("actionPaste")->trigger();
        QCOMPARE(log.lines, QStringList{"No open tab"});
    }

    // A script named when the program starts opens after the default script, under its
    // absolute path.
    void scriptFromTheCommandLine() {
        QVERIFY(scratch->write("Examples/Default.vn", "box\n"));
        QVERIFY(scratch->write("work/tree.vn", "sphere\n"));
        startWindow();
        // The relative name is looked up from the current folder, which has to be the scratch
        // folder for the file to be found.
        window->openScript("work/tree.vn");
        QCOMPARE(tabBar()->count(), 2);
        QCOMPARE(tabBar()->currentIndex(), 1);
        QCOMPARE(tabBar()->tabText(1), QString("tree.vn"));
        QCOMPARE(editor()->toPlainText(), QString("sphere\n"));
        QCOMPARE(window->windowTitle(), QString("tree.vn - Tesserin"));
        // An empty name is what a cancelled file dialog returns. The dialog is opened just to see
        // the path it proposes, which must be the absolute one.
        dialogs->fileAnswers << QString();
        QVERIFY(QMetaObject::invokeMethod(window, "saveAs"));
        QCOMPARE(dialogs->asked.last().text, scratch->path("work/tree.vn"));
    }
};

// The include below is needed because classes with Q_OBJECT are declared in this source file, not
// in a header.
int main(int argc, char** argv) {
    return runWindowTest<TestMenus>(argc, argv);
}
#include "tst_menus.moc"
