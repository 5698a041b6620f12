#pragma once
// ScriptTab: the window's record of one open script tab, parallel to the tab bar and the
// editor stack. Each tab owns the scene of its last build, which the view shows while the tab
// is the current one.

#include "scene/Scene.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QTextEdit;

namespace Tesserin::Gui {

struct ScriptTab {
    ScriptTab(const QString& name, QTextEdit* editor, bool modified, bool hasFile)
        : name(name), modified(modified), editor(editor), hasFile(hasFile) {}

    // The file's path, or a generated "Unnamed" name while the tab has no file.
    QString name;
    bool modified;
    // Owned by the editor stack while the tab is open.
    QTextEdit* editor;
    // Save writes to `name` directly only when it is a file that was loaded or saved.
    bool hasFile;
    // A digest of the text last read from or written to the file: a change on disk that
    // leaves the file as the tab knows it (its own save) is no change.
    QByteArray diskDigest;
    // A digest of the text a new tab starts with: while it still holds just that, closing it
    // loses nothing. Empty for a tab opened on a file.
    QByteArray openingDigest;
    // The last build of this tab's script that succeeded; shared with the view while the tab
    // is shown. A failed build leaves it as it was.
    std::shared_ptr<Scene::Scene> scene = std::make_shared<Scene::Scene>();
    // Whether the tab has been built at all: until then the view keeps its own background.
    bool built = false;
    // The script and seed of the scene's build, for the texts of a saved picture; empty until
    // a build succeeds.
    struct BuildSource {
        QString script;
        int seed = 1;
    };
    std::optional<BuildSource> source;
    // Building while typing is off for this tab: its last build was slow or hit a limit.
    bool liveBuildOff = false;
    // The place and message of the error the last build while typing logged, so that the
    // same one is logged once.
    QString liveError;
};

} // namespace Tesserin::Gui
