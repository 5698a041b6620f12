#pragma once
// ScriptTab: the window's record of one open script tab, parallel to the tab bar and the
// editor stack.

#include <QString>

class QTextEdit;

namespace Tesserin::GUI {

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
};

} // namespace Tesserin::GUI
