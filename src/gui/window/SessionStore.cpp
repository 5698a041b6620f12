/*
 * Turns a session into JSON and back, and keeps a shorter form of it in the settings. The JSON
 * carries unsaved text; the settings hold only the paths of tabs with a file and the index of the
 * current one. A session from lastSession() therefore has no text, and its tabs must be read from
 * their files.
 */
#include "SessionStore.h"
#include "gui/settings/ProgramSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Tesserin::Gui {

namespace {

const char* const formatName = "tesserin-session";
// fromJson() accepts exactly this number, so raising it turns away text written before.
constexpr int formatVersion = 1;
const char* const restoreKey = "session/restoreTabs";
const char* const filesKey = "session/files";
const char* const currentKey = "session/current";

} // namespace

bool Session::holdsUnsavedWork() const {
    for (const SessionTab& tab : tabs)
        if (tab.unsavedText)
            return true;
    return false;
}

QByteArray Session::toJson() const {
    QJsonArray list;
    for (const SessionTab& tab : tabs) {
        QJsonObject entry{{"name", tab.name}, {"file", tab.hasFile}};
        // The key's presence marks unsaved work, not its content: a tab emptied by the user is
        // written as "" and comes back as unsaved.
        if (tab.unsavedText)
            entry.insert("text", *tab.unsavedText);
        list.append(entry);
    }
    const QJsonObject root{
        {"format", formatName}, {"version", formatVersion}, {"current", current}, {"tabs", list}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<Session> Session::fromJson(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    const QJsonObject root = document.object();
    // After a parse error the root is an empty object. A missing version reads as 0 and fails the
    // comparison.
    if (error.error != QJsonParseError::NoError || root.value("format") != formatName ||
        root.value("version").toInt() != formatVersion || !root.value("tabs").isArray())
        return std::nullopt;
    Session session;
    session.current = root.value("current").toInt();
    const QJsonArray list = root.value("tabs").toArray();
    for (const QJsonValue value : list) {
        const QJsonObject entry = value.toObject();
        // One entry without a name rejects the whole session, not just that tab.
        if (!entry.value("name").isString())
            return std::nullopt;
        SessionTab tab;
        tab.name = entry.value("name").toString();
        tab.hasFile = entry.value("file").toBool();
        if (entry.value("text").isString())
            tab.unsavedText = entry.value("text").toString();
        session.tabs.append(tab);
    }
    return session;
}

namespace SessionSettings {

bool restoresTabs() {
    return programSettings().value(restoreKey, true).toBool();
}

void setRestoresTabs(bool on) {
    programSettings().setValue(restoreKey, on);
}

Session lastSession() {
    const QSettings settings = programSettings();
    Session session;
    for (const QString& path : settings.value(filesKey).toStringList())
        session.tabs.append(SessionTab{path, true, std::nullopt});
    session.current = settings.value(currentKey, 0).toInt();
    return session;
}

void storeSession(const Session& session) {
    QStringList files;
    int current = 0;
    for (int index = 0; index < session.tabs.size(); ++index) {
        if (!session.tabs[index].hasFile)
            continue;
        // The index is counted among the files kept. With a file, an unnamed tab and a second
        // file, current 2 is stored as 1. If the current tab has no file, 0 stays.
        if (index == session.current)
            current = int(files.size());
        files << session.tabs[index].name;
    }
    QSettings settings = programSettings();
    settings.setValue(filesKey, files);
    settings.setValue(currentKey, current);
}

} // namespace SessionSettings

} // namespace Tesserin::Gui
