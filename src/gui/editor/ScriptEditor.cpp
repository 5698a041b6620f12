/*
 * Edits one script as plain text and draws the line numbers, the shaded cursor line and the
 * completion list around it. A key press goes to QTextEdit first; then the word left of the cursor
 * is read back, the word list is rebuilt from the script, and the word chosen comes back through a
 * signal to replace what was typed. The gutter widget holds no state of its own but calls back
 * into the editor, and both paintings place their lines through the same block rectangle. Script
 * files dropped here leave as a signal, while other drops keep QTextEdit's behaviour.
 */
#include "ScriptEditor.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QCompleter>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>
#include <QUrl>

#include <algorithm>

namespace Tesserin::Gui {

namespace {

// Words of the language offered by completion: statements, transformations with their long
// names, set commands and primitives. Short forms are left out: they are shorter than the
// three letters that open the list.
const QStringList languageWords = {
    // statements and rule modifiers
    "rule", "set", "maxdepth", "weight",
    // transformations
    "matrix", "hue", "sat", "brightness", "alpha", "color",
    // set commands
    "maxobjects", "seed", "background", "scale", "translation", "pivot", "rotation", "template",
    // primitives
    "box", "sphere", "dot", "grid", "line", "mesh", "cylinder"};

// Holds for typing only: Ctrl+Space opens the list for a shorter word, even an empty one.
const int lettersBeforeCompletion = 3;
const QColor currentLineColour(232, 240, 252);
const QColor gutterColour(240, 240, 240);
const QColor lineNumberColour(140, 140, 140);

// Decides both where a word starts and whether a key extends it, so the two cannot disagree.
bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Ids start at 1 and are not reused after an editor closes. The plain static counter relies on
// widgets being created on the GUI thread.
quint64 nextEditorId() {
    static quint64 last = 0;
    return ++last;
}

} // namespace

// Sits beside the viewport as a child of the editor and reaches the editor's private painting as a
// friend.
class LineNumberGutter : public QWidget {
public:
    explicit LineNumberGutter(ScriptEditor* editor) : QWidget(editor), editor(editor) {
        setObjectName("lineNumberGutter");
    }
    QSize sizeHint() const override { return {editor->gutterWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { editor->paintGutter(event); }

private:
    ScriptEditor* editor;
};

// The gutter, completer and word model are children of the editor, so Qt deletes them with it.
ScriptEditor::ScriptEditor(QWidget* parent)
    : QTextEdit(parent), editorId(nextEditorId()), gutter(new LineNumberGutter(this)),
      wordCompleter(new QCompleter(this)), words(new QStringListModel(this)) {
    setAcceptRichText(false);
    wordCompleter->setModel(words);
    wordCompleter->setWidget(this);
    wordCompleter->setCompletionMode(QCompleter::PopupCompletion);
    wordCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    // A promise that lets the completer search the list by halves: completionWords() must keep
    // sorting without regard to case, or matches are missed.
    wordCompleter->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    connect(wordCompleter, qOverload<const QString&>(&QCompleter::activated), this,
            &ScriptEditor::insertCompletion);

    connect(document(), &QTextDocument::blockCountChanged, this, &ScriptEditor::updateGutterWidth);
    // Scrolling moves only the viewport's contents; the gutter is a separate widget and would keep
    // the old numbers.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, gutter, qOverload<>(&QWidget::update));
    connect(document(), &QTextDocument::contentsChanged, gutter, qOverload<>(&QWidget::update));
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        // Repaint only when the shaded line changes.
        const int block = textCursor().blockNumber();
        if (block != shadedBlock) {
            shadedBlock = block;
            viewport()->update();
            gutter->update();
        }
    });
    // A new document has not signalled a block count yet, so the first width is set here.
    updateGutterWidth();
}

// Counts digits by dividing by ten: 1234 lines pass through 123 and 12 to 1, giving 4 digits,
// while 7 lines give 1, raised to 3.
int ScriptEditor::gutterWidth() const {
    int digits = 1;
    for (int lines = std::max(1, document()->blockCount()); lines >= 10; lines /= 10)
        ++digits;
    // Room for at least three digits, so that the text does not jump on the tenth line.
    digits = std::max(digits, 3);
    return fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits + 10;
}

// The margin and the gutter take the same width, so the text starts where the gutter ends. No
// layout places the gutter, hence the call on each resize too.
void ScriptEditor::updateGutterWidth() {
    setViewportMargins(gutterWidth(), 0, 0, 0);
    const QRect area = contentsRect();
    gutter->setGeometry(QRect(area.left(), area.top(), gutterWidth(), area.height()));
    gutter->update();
}

void ScriptEditor::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    updateGutterWidth();
}

// The layout measures from the top of the document, so the scroll offsets are taken off: a block
// at 500 with the view scrolled by 480 is at 20. The gutter shares the viewport's top edge, so the
// height fits there as well.
QRectF ScriptEditor::blockRect(const QTextBlock& block) const {
    QRectF rect = document()->documentLayout()->blockBoundingRect(block);
    rect.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    return rect;
}

void ScriptEditor::paintEvent(QPaintEvent* event) {
    // Shaded under the text, so that colours the highlighter gives a line (an error mark)
    // stay visible on the cursor's line.
    {
        // The enclosing braces end this painter before QTextEdit opens its own on the same
        // viewport; two cannot be active at once.
        QPainter painter(viewport());
        const QRectF line = blockRect(textCursor().block());
        painter.fillRect(QRectF(0, line.top(), viewport()->width(), line.height()),
                         currentLineColour);
    }
    QTextEdit::paintEvent(event);
}

void ScriptEditor::paintGutter(QPaintEvent* event) {
    QPainter painter(gutter);
    painter.fillRect(event->rect(), gutterColour);
    const int current = textCursor().blockNumber();
    const int height = fontMetrics().height();
    QFont bold = font();
    bold.setBold(true);

    // From the first line in view down to the bottom of the gutter.
    QTextBlock block = cursorForPosition(QPoint(0, 0)).block();
    while (block.isValid()) {
        const QRectF rect = blockRect(block);
        // Blocks run downwards, so the first one below the repainted area ends the walk; the cost
        // follows the lines in view, not the script's length.
        if (rect.top() > event->rect().bottom())
            break;
        if (block.isVisible() && rect.bottom() >= event->rect().top()) {
            painter.setFont(block.blockNumber() == current ? bold : font());
            painter.setPen(block.blockNumber() == current ? palette().color(QPalette::Text)
                                                          : lineNumberColour);
            // The box is one text line high at the block's top, so a wrapped line has its number
            // beside its first row. Block numbers count from 0.
            painter.drawText(QRectF(0, rect.top(), gutter->width() - 5, height),
                             Qt::AlignRight | Qt::AlignVCenter,
                             QString::number(block.blockNumber() + 1));
        }
        block = block.next();
    }
}

// Reads the script afresh on each call, so a rule is offered as soon as its name is typed. The
// keyword matches in any case.
QStringList ScriptEditor::completionWords() const {
    QStringList result = languageWords;
    static const QRegularExpression definition(QStringLiteral("\\brule\\s+([A-Za-z_][\\w]*)"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QString text = toPlainText();
    for (auto match = definition.globalMatch(text); match.hasNext();)
        result << match.next().captured(1);
    // A rule may be defined several times but is offered once. Names differing only in case both
    // stay.
    result.removeDuplicates();
    std::sort(result.begin(), result.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return result;
}

// Looks only to the left: with the cursor after "sph" in "sphere" the result is "sph". It is empty
// at the start of a line or after a separator.
QString ScriptEditor::wordBeforeCursor() const {
    const QTextCursor cursor = textCursor();
    const QString line = cursor.block().text();
    int start = cursor.positionInBlock();
    while (start > 0 && isWordCharacter(line.at(start - 1)))
        --start;
    return line.mid(start, cursor.positionInBlock() - start);
}

void ScriptEditor::showCompletions() {
    completeWord(wordBeforeCursor());
}

void ScriptEditor::completeWord(const QString& prefix) {
    words->setStringList(completionWords());
    wordCompleter->setCompletionPrefix(prefix);
    // A name being typed after "rule" is already in the list itself, so without this test the
    // popup would offer the word just written.
    const bool nothingToAdd =
        wordCompleter->completionCount() == 1 &&
        wordCompleter->currentCompletion().compare(prefix, Qt::CaseInsensitive) == 0;
    if (wordCompleter->completionCount() == 0 || nothingToAdd) {
        wordCompleter->popup()->hide();
        return;
    }
    // With the first row selected, Enter takes it without an arrow key.
    wordCompleter->popup()->setCurrentIndex(wordCompleter->completionModel()->index(0, 0));
    QRect rect = cursorRect();
    // The cursor's rectangle is in viewport coordinates, but the completer places its popup from
    // the editor's, which begin left of the gutter.
    rect.translate(viewportMargins().left(), 0);
    rect.setWidth(wordCompleter->popup()->sizeHintForColumn(0) +
                  wordCompleter->popup()->verticalScrollBar()->sizeHint().width());
    wordCompleter->complete(rect);
}

// Replaces the typed letters instead of adding the rest, so the list's spelling wins: "SPH"
// becomes "sphere".
void ScriptEditor::insertCompletion(const QString& word) {
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(wordBeforeCursor().size()));
    cursor.insertText(word);
    setTextCursor(cursor);
}

void ScriptEditor::keyPressEvent(QKeyEvent* event) {
    QAbstractItemView* popup = wordCompleter->popup();
    if (popup->isVisible()) {
        // The list chooses with these keys.
        switch (event->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // The completer passes the popup's keys here first; an ignored event goes back to the
            // popup, which then accepts or closes. Handling it here would put a line break or tab
            // into the script.
            event->ignore();
            return;
        default:
            break;
        }
    }
    if (event->key() == Qt::Key_Space && (event->modifiers() & Qt::ControlModifier)) {
        showCompletions();
        return;
    }

    // Must come before the word is read, so that the prefix includes the new character.
    QTextEdit::keyPressEvent(event);

    const QString typed = event->text();
    const QString prefix = wordBeforeCursor();
    // Backspace carries a control character, so it does not count as typing: it narrows or widens
    // an open list but never opens one.
    const bool wordTyped = !typed.isEmpty() && isWordCharacter(typed.back());
    if (wordTyped && prefix.size() >= lettersBeforeCompletion) {
        completeWord(prefix);
    } else if (popup->isVisible()) {
        // Open after Ctrl+Space: follow the word while it is typed, close when it ends.
        const bool wordEdited = wordTyped || event->key() == Qt::Key_Backspace;
        if (wordEdited && !prefix.isEmpty())
            completeWord(prefix);
        else
            popup->hide();
    }
}

// Judges files by name alone, with the suffix in any case; other files in a mixed drop are left
// out. Null data gives an empty list.
QStringList ScriptEditor::droppedScripts(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).suffix().toLower() == "vn")
            paths << url.toLocalFile();
    return paths;
}

void ScriptEditor::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedScripts(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        QTextEdit::dragEnterEvent(event);
}

// Qt asks again on each move, so the test from the drag's entry is repeated; otherwise QTextEdit
// would decide.
void ScriptEditor::dragMoveEvent(QDragMoveEvent* event) {
    if (!droppedScripts(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        QTextEdit::dragMoveEvent(event);
}

void ScriptEditor::dropEvent(QDropEvent* event) {
    const QStringList scripts = droppedScripts(event->mimeData());
    if (scripts.isEmpty()) {
        QTextEdit::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    // QTextEdit is not called on this path, so the paths are not also inserted as text.
    emit scriptsDropped(scripts);
}

} // namespace Tesserin::Gui
