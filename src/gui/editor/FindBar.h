#pragma once
// FindBar: the find and replace bar below the script editors. It searches the editor it is
// given (the current tab's), wraps around the ends and says so, and says when nothing is
// found; Escape closes it and returns the keyboard to the editor.

#include "TextSearch.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace Tesserin::Gui {

class FindBar : public QWidget {
    Q_OBJECT

public:
    explicit FindBar(QWidget* parent = nullptr);

    void setEditor(QTextEdit* editor);
    // Shows the bar with the editor's selection (or the last text) to find; `withReplace`
    // also shows the replace field.
    void open(bool withReplace);
    // Select the next or previous occurrence; false when there is none.
    bool findNext();
    bool findPrevious();
    // Replaces the selected occurrence and selects the next one.
    void replace();
    // Returns how many were replaced.
    int replaceAll();

    QLineEdit* findField() const { return findInput; }
    QLineEdit* replaceField() const { return replaceInput; }
    QCheckBox* matchCaseBox() const { return matchCase; }
    QCheckBox* wholeWordBox() const { return wholeWord; }
    // What the last command found or did: "Not found", "Wrapped around", "3 replaced".
    QString message() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool find(bool backward);
    SearchOptions options() const;
    void showReplace(bool shown);
    void say(const QString& text, bool problem);

    QPointer<QTextEdit> editor;
    QLineEdit* findInput;
    QLineEdit* replaceInput;
    QCheckBox* matchCase;
    QCheckBox* wholeWord;
    QWidget* replaceRow;
    QLabel* status;
};

} // namespace Tesserin::Gui
