#pragma once
// What the export and menu tests share: a scratch folder that becomes the working directory
// (with its own settings store), and dialogs answered from the test.

#include "core/logging/Logging.h"
#include "gui/WindowDialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMenu>
#include <QPixmap>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// The questions the window asked and the answers it gets, in order. Owned by the test, so
// that it outlives a window that deleted itself.
struct DialogScript {
    struct Question {
        QString kind; // "open", "save" or "box"
        QString caption;
        QString text; // message text, or the proposed file
        QString filter;
        bool hasPicture = false;
    };
    QList<Question> asked;
    QStringList fileAnswers; // none left: cancelled
    // Runs while a file dialog is open, before it answers.
    std::function<void()> whileOpen;
};

class ScriptedDialogs : public Tesserin::GUI::WindowDialogs {
public:
    explicit ScriptedDialogs(DialogScript& script) : script(script) {}

    QString getOpenFileName(QWidget*, const QString& caption, const QString& dir,
                            const QString& filter) override {
        return fileAnswer("open", caption, dir, filter);
    }
    QString getSaveFileName(QWidget*, const QString& caption, const QString& dir,
                            const QString& filter) override {
        return fileAnswer("save", caption, dir, filter);
    }
    QMessageBox::StandardButton exec(QMessageBox& box) override {
        script.asked.append({"box", box.windowTitle(), box.text(), {}, !box.iconPixmap().isNull()});
        return QMessageBox::Ok;
    }

private:
    QString fileAnswer(const QString& kind, const QString& caption, const QString& dir,
                       const QString& filter) {
        script.asked.append({kind, caption, dir, filter, false});
        if (script.whileOpen)
            script.whileOpen();
        return script.fileAnswers.isEmpty() ? QString() : script.fileAnswers.takeFirst();
    }

    DialogScript& script;
};

// A scratch folder that is the working directory for as long as it lives, with the
// program's settings kept inside it.
class Scratch {
public:
    Scratch() : previous(QDir::currentPath()) {
        QDir::setCurrent(dir.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path("settings"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path("settings"));
    }
    ~Scratch() { QDir::setCurrent(previous); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    bool isValid() const { return dir.isValid(); }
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
};

// Records the warnings among the log messages.
class WarningRecorder : public QuorvaneCore::Logging::Logger {
public:
    void log(QString message, QuorvaneCore::Logging::LogLevel level) override {
        if (level == QuorvaneCore::Logging::Warning)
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
