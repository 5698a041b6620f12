#pragma once
// ScriptEditor: the text editor of one script tab. Line numbers in a gutter on its left, the
// line of the cursor shaded, completion of rule names and language words (Ctrl+Space, or
// after three letters), and script files dropped on it handed to the window.

#include <QStringList>
#include <QTextEdit>

class QCompleter;
class QStringListModel;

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
    // The words offered: the rules this script defines, the primitives and the keywords.
    QStringList completionWords() const;
    // Opens the completion list for the word before the cursor, however short.
    void showCompletions();

    // The local script files (".vn") among dropped data.
    static QStringList droppedScripts(const QMimeData* data);

signals:
    // Script files were dropped on the editor: they are opened, not pasted as text.
    void scriptsDropped(const QStringList& paths);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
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

    quint64 editorId;
    QWidget* gutter;
    QCompleter* wordCompleter;
    QStringListModel* words;
    int shadedBlock = -1;
};

} // namespace Tesserin::Gui
