#pragma once
// What the window tests share: a scratch folder that becomes the working directory (with its
// own settings store), dialogs answered from the test, and a lower limit on file sizes.

#include "base/logging/Logging.h"
#include "gui/view/EngineWidget.h"
#include "gui/window/MainWindow.h"
#include "gui/window/WindowDialogs.h"

#include "../support/FileSizeLimit.h"
#include "../support/LogRecorder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

// The questions the window asked and the answers it gets, in order. Owned by the test, so
// that it outlives a window that deleted itself.
struct DialogScript {
    struct Question {
        QString kind; // "open", "save", "box" or "text"
        QString caption;
        QString text;    // message text, or the proposed file
        QString details; // a message box's informative text
        QString filter;
        // Message boxes only.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        bool hasPicture = false;
    };
    QList<Question> asked;
    QStringList fileAnswers; // none left: cancelled
    // The filter entry chosen in a save dialog; none left: the first entry, as Qt's dialog.
    QStringList filterAnswers;
    QList<QMessageBox::StandardButton> boxAnswers; // none left: Cancel
    QStringList textAnswers;                       // none left: cancelled
    // Runs while a file dialog is open, before it answers.
    std::function<void()> whileOpen;
};

class ScriptedDialogs : public Tesserin::Gui::WindowDialogs {
public:
    explicit ScriptedDialogs(DialogScript& script) : script(script) {}

    QString openFileName(QWidget*, const QString& caption, const QString& dir,
                         const QString& filter) override {
        return fileAnswer("open", caption, dir, filter);
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& dir,
                         const QString& filter, QString* selectedFilter) override {
        if (selectedFilter)
            *selectedFilter = script.filterAnswers.isEmpty() ? filter.section(";;", 0, 0)
                                                             : script.filterAnswers.takeFirst();
        return fileAnswer("save", caption, dir, filter);
    }
    QMessageBox::StandardButton exec(QMessageBox& box) override {
        DialogScript::Question q;
        q.kind = "box";
        q.caption = box.windowTitle();
        q.text = box.text();
        q.details = box.informativeText();
        q.icon = box.icon();
        q.buttons = box.standardButtons();
        q.defaultButton = box.standardButton(box.defaultButton());
        q.hasPicture = !box.iconPixmap().isNull();
        script.asked.append(q);
        return script.boxAnswers.isEmpty() ? QMessageBox::Cancel : script.boxAnswers.takeFirst();
    }
    QString textLine(QWidget*, const QString& caption, const QString& label) override {
        DialogScript::Question q;
        q.kind = "text";
        q.caption = caption;
        q.text = label;
        script.asked.append(q);
        return script.textAnswers.isEmpty() ? QString() : script.textAnswers.takeFirst();
    }

private:
    QString fileAnswer(const QString& kind, const QString& caption, const QString& dir,
                       const QString& filter) {
        DialogScript::Question q;
        q.kind = kind;
        q.caption = caption;
        q.text = dir;
        q.filter = filter;
        script.asked.append(q);
        if (script.whileOpen)
            script.whileOpen();
        return script.fileAnswers.isEmpty() ? QString() : script.fileAnswers.takeFirst();
    }

    DialogScript& script;
};

// For as long as it lives, file permissions apply to this process: run as root, it takes
// the unprivileged user "nobody" as its real and effective ids (root stays the saved id, so
// the destructor can return to it).
class PermissionsApply {
public:
    PermissionsApply() {
        if (geteuid() != 0)
            return;
        switched = setresgid(nobody, nobody, 0) == 0 && setresuid(nobody, nobody, 0) == 0;
    }
    ~PermissionsApply() {
        if (switched) {
            setresuid(0, 0, 0);
            setresgid(0, 0, 0);
        }
    }
    PermissionsApply(const PermissionsApply&) = delete;
    PermissionsApply& operator=(const PermissionsApply&) = delete;
    bool isValid() const { return geteuid() != 0; }

private:
    static constexpr uid_t nobody = 65534;
    bool switched = false;
};

// The file's text, or "<unreadable>".
inline QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QFile::ReadOnly) ? QString::fromUtf8(file.readAll()) : "<unreadable>";
}

// A scratch folder that is the working directory for as long as it lives, with the
// program's settings kept inside it.
class Scratch {
public:
    Scratch() : previous(QDir::currentPath()) {
        entered = dir.isValid() && QDir::setCurrent(dir.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path("settings"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path("settings"));
    }
    ~Scratch() { QDir::setCurrent(previous); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // Whether the folder exists and is the working directory.
    bool isValid() const { return entered; }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Writes the file, making its folders first.
    bool write(const QString& name, const QByteArray& bytes) const {
        QDir(dir.path()).mkpath(QFileInfo(path(name)).path());
        QFile file(path(name));
        return file.open(QFile::WriteOnly) && file.write(bytes) == bytes.size();
    }
    bool makeFolder(const QString& name) const { return QDir(dir.path()).mkpath(name); }

private:
    QTemporaryDir dir;
    QString previous;
    bool entered = false;
};

// The window under test and the script of its dialogs; each test makes the scratch folder
// in its init() and calls closeWindow() in its cleanup().
class WindowFixture {
protected:
    std::unique_ptr<Scratch> scratch;
    QPointer<Tesserin::Gui::MainWindow> window;
    std::unique_ptr<DialogScript> dialogs;

    // A new window in the scratch folder, shown, with a new dialog script.
    void startWindow() {
        window = new Tesserin::Gui::MainWindow();
        dialogs = std::make_unique<DialogScript>();
        window->setDialogs(std::make_unique<ScriptedDialogs>(*dialogs));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // Deletes the window if it is still there, even one that deletes itself on close.
    void closeWindow() {
        if (window) {
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            delete window;
        }
    }
};

// Records the warnings among the log messages.
class WarningRecorder : public Tesserin::Base::Logging::Logger {
public:
    void log(QString message, Tesserin::Base::Logging::LogLevel level) override {
        if (level == Tesserin::Base::Logging::Warning)
            warnings.append(message);
    }
    QStringList warnings;
};

// A menu as text: its entries in order, "-" for a separator, a submenu's title followed by
// ">", a disabled entry in brackets.
inline QStringList menuEntries(const QMenu* menu) {
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            entries << "-";
        else if (action->menu())
            entries << action->menu()->title() + ">";
        else if (!action->isEnabled())
            entries << "[" + action->text() + "]";
        else
            entries << action->text();
    }
    return entries;
}

inline QMenu* submenu(const QMenu* menu, const QString& title) {
    for (const QAction* action : menu->actions())
        if (action->menu() && action->menu()->title() == title)
            return action->menu();
    return nullptr;
}

// The main() of a window test: the view needs the compatibility profile, chosen before the
// application exists, as the program does; the standard paths are test locations; log lines
// outside a test's recorder are dropped.
template <class Test> int runWindowTest(int argc, char** argv) {
    Tesserin::Gui::EngineWidget::setDefaultSurfaceFormat();
    QStandardPaths::setTestModeEnabled(true);
    LogRecorder quiet;
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
