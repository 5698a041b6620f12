#pragma once
// ScriptEditor: the text editor of one script tab. Line numbers in a gutter on its left (with
// the line of the last error marked), the line of the cursor shaded, the bracket beside the
// cursor and its partner marked, indentation kept while typing, completion of rule names and
// language words with their kinds (Ctrl+Space, or after three letters), and script files
// dropped on it handed to the window.

#include "EditorSettings.h"

#include <QStringList>
#include <QTextCursor>
#include <QTextEdit>

class QCompleter;
class QStandardItemModel;

namespace Tesserin::Gui {

class ScriptEditor : public QTextEdit {
    Q_OBJECT

public:
    explicit ScriptEditor(QWidget* parent = nullptr);

    // A number no other editor of this run has; log lines refer to their editor by it.
    quint64 id() const { return editorId; }
    QWidget* lineNumberGutter() const { return gutter; }
    int gutterWidth() const;
    QCompleter* completer() const { return wordCompleter; }
    // A word offered by completion and what it is: "rule", "primitive", "keyword" or
    // "set command".
    struct Completion {
        QString word;
        QString kind;
    };
    // The words offered: the rules this script defines, the primitives and the keywords.
    QList<Completion> completions() const;
    // Opens the completion list for the word before the cursor, however short.
    void showCompletions();

    // Takes the font, tab width and colours of the settings.
    void applySettings(const EditorSettings& settings);

    // Marks the line that holds `position` in the gutter; the mark follows the line through
    // edits until it is cleared.
    void setErrorMark(int position);
    void clearErrorMark();
    // The line of the mark, counted from 0; -1 for none.
    int errorMarkLine() const;

    // The local script files (".vn") among dropped data.
    static QStringList droppedScripts(const QMimeData* data);

signals:
    // Script files were dropped on the editor: they are opened, not pasted as text.
    void scriptsDropped(const QStringList& paths);
    // Ctrl and the mouse wheel asked to zoom by this many steps (negative: out).
    void zoomRequested(int steps);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class LineNumberGutter;
    void paintGutter(QPaintEvent* event);
    void updateGutterWidth();
    // The rectangle of `block` in viewport coordinates.
    QRectF blockRect(const QTextBlock& block) const;
    QString wordBeforeCursor() const;
    void completeWord(const QString& prefix);
    void insertCompletion(const QString& word);
    void markBrackets();

    quint64 editorId;
    QWidget* gutter;
    QCompleter* wordCompleter;
    QStandardItemModel* words;
    int shadedBlock = -1;
    int indentStep = 4;
    bool darkColours = false;
    // Selects nothing; its position is the marked error's, moved along by edits.
    QTextCursor errorMark;
    // Wheel turns of less than one notch, kept until they add up to one.
    int wheelRest = 0;
};

} // namespace Tesserin::Gui
