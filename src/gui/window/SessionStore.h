#pragma once
// SessionStore: the window's open tabs as data, so that they can come back at the next start.
// A clean quit keeps the list of files in the settings; the recovery file (RecoveryStore)
// keeps the same list with the text of every tab that holds unsaved work.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Tesserin::Gui {

struct SessionTab {
    // The file's path, or the tab's generated name while it has no file.
    QString name;
    bool hasFile = false;
    // The tab's text when it holds unsaved work; empty otherwise (the file is read again).
    std::optional<QString> unsavedText;
};

struct Session {
    QList<SessionTab> tabs;
    int current = 0;

    bool holdsUnsavedWork() const;
    QByteArray toJson() const;
    // Empty when `json` is not a session written by toJson().
    static std::optional<Session> fromJson(const QByteArray& json);
};

namespace SessionSettings {
// Whether the tabs of the last run are opened at the start (on unless switched off).
bool restoresTabs();
void setRestoresTabs(bool on);
// The files open at the last clean quit, and the one shown.
Session lastSession();
void storeSession(const Session& session);
} // namespace SessionSettings

} // namespace Tesserin::Gui
