/*
 * Builds the bar and turns its buttons and keys into searches and replacements in the editor last
 * given to it. Both directions meet in find, which searches from the editor's cursor, selects the
 * hit and reports through say; replace ends in find too, so one click after another walks through
 * the text. The searching itself is done by the functions of TextSearch. The editor may be
 * missing, so the code checks for it before use.
 */
#include "FindBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace Tesserin::Gui {

FindBar::FindBar(QWidget* parent)
    : QWidget(parent), findInput(new QLineEdit(this)), replaceInput(new QLineEdit(this)),
      matchCase(new QCheckBox(tr("Match &case"), this)),
      wholeWord(new QCheckBox(tr("&Whole words"), this)), replaceRow(new QWidget(this)),
      status(new QLabel(this)) {
    setObjectName("findBar");
    findInput->setObjectName("findInput");
    findInput->setPlaceholderText(tr("Find"));
    findInput->setClearButtonEnabled(true);
    replaceInput->setObjectName("replaceInput");
    replaceInput->setPlaceholderText(tr("Replace with"));
    status->setObjectName("findStatus");

    // Arrows rather than words: the editor pane may be narrow.
    auto* next = new QToolButton(this);
    next->setArrowType(Qt::DownArrow);
    next->setToolTip(tr("Find the next (F3)"));
    auto* previous = new QToolButton(this);
    previous->setArrowType(Qt::UpArrow);
    previous->setToolTip(tr("Find the previous (Shift+F3)"));
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("\u2715"));
    close->setToolTip(tr("Close (Esc)"));
    close->setAutoRaise(true);
    // Both buttons are children of replaceRow, as it is that widget showReplace shows or hides as
    // a whole.
    auto* replaceOne = new QPushButton(tr("&Replace"), replaceRow);
    auto* replaceEvery = new QPushButton(tr("Replace &All"), replaceRow);

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(findInput, 1);
    findRow->addWidget(previous);
    findRow->addWidget(next);
    findRow->addWidget(close);
    auto* replaceLayout = new QHBoxLayout(replaceRow);
    replaceLayout->setContentsMargins(0, 0, 0, 0);
    replaceLayout->addWidget(replaceInput, 1);
    replaceLayout->addWidget(replaceOne);
    replaceLayout->addWidget(replaceEvery);
    auto* options = new QHBoxLayout;
    options->addWidget(matchCase);
    options->addWidget(wholeWord);
    options->addWidget(status, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(findRow);
    layout->addWidget(replaceRow);
    layout->addLayout(options);

    connect(findInput, &QLineEdit::returnPressed, this, [this] { find(false); });
    // A message belongs to the text that was searched for; editing that text takes it away.
    connect(findInput, &QLineEdit::textChanged, this, [this] { say(QString(), false); });
    connect(replaceInput, &QLineEdit::returnPressed, this, &FindBar::replace);
    connect(next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(replaceOne, &QPushButton::clicked, this, &FindBar::replace);
    connect(replaceEvery, &QPushButton::clicked, this, &FindBar::replaceAll);
    connect(close, &QToolButton::clicked, this, [this] {
        hide();
        if (editor)
            editor->setFocus();
    });
    // Stays out of sight until open is called.
    hide();
}

void FindBar::setEditor(QTextEdit* shown) {
    // Held in a QPointer, which becomes null when the editor is deleted, so a closed editor leaves
    // no dangling pointer here.
    editor = shown;
    say(QString(), false);
}

void FindBar::open(bool withReplace) {
    showReplace(withReplace);
    // A selection within one line is what the user wants to find.
    if (editor) {
        // selectedText gives line breaks as U+2029, not "\n", hence the test for
        // ParagraphSeparator. With no usable selection the field keeps its last text.
        const QString selected = editor->textCursor().selectedText();
        if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
            findInput->setText(selected);
    }
    show();
    findInput->setFocus();
    findInput->selectAll();
}

void FindBar::showReplace(bool shown) {
    replaceRow->setVisible(shown);
}

SearchOptions FindBar::options() const {
    return {matchCase->isChecked(), wholeWord->isChecked()};
}

QString FindBar::message() const {
    return status->text();
}

void FindBar::say(const QString& text, bool problem) {
    status->setText(text);
    status->setStyleSheet(problem ? QStringLiteral("color: #c00000") : QString());
}

bool FindBar::findNext() {
    return find(false);
}

bool FindBar::findPrevious() {
    return find(true);
}

bool FindBar::find(bool backward) {
    if (!editor || findInput->text().isEmpty())
        return false;
    // The cursor as it was before the search; the test for wrapping needs it after the hit is
    // known.
    const QTextCursor from = editor->textCursor();
    const QTextCursor found =
        findText(editor->document(), findInput->text(), from, options(), backward);
    if (found.isNull()) {
        say(tr("Not found"), true);
        return false;
    }
    // Going forward, a hit that ends no later than the old selection must come from past the end
    // of the text: from 10-13 to 2-5 has wrapped, to 20-23 has not. Equality counts as wrapped,
    // since a sole occurrence finds itself again.
    const bool wrapped = backward ? found.selectionStart() >= from.selectionStart()
                                  : found.selectionEnd() <= from.selectionEnd();
    say(wrapped ? tr("Wrapped around") : QString(), false);
    editor->setTextCursor(found);
    return true;
}

void FindBar::replace() {
    if (!editor)
        return;
    QTextCursor cursor = editor->textCursor();
    // Replaces only if the selection is an occurrence under the current options; otherwise this
    // call merely selects the next one, and the following call replaces it.
    if (selectionMatches(cursor, findInput->text(), options())) {
        // The insertion takes the place of the selection and leaves the cursor behind the new
        // text, so the search that follows does not start inside the replacement.
        cursor.insertText(replaceInput->text());
        editor->setTextCursor(cursor);
    }
    find(false);
}

int FindBar::replaceAll() {
    if (!editor)
        return 0;
    // Qualified, because the member of the same name hides the free function.
    const int count = Tesserin::Gui::replaceAll(editor->document(), findInput->text(),
                                                replaceInput->text(), options());
    if (count == 0)
        say(tr("Not found"), true);
    else
        say(tr("%n replaced", nullptr, count), false);
    return count;
}

// Escape ends here and does not travel on to the parent widget; other keys do as usual.
void FindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        if (editor)
            editor->setFocus();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace Tesserin::Gui
