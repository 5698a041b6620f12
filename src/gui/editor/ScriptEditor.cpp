/*
 * Extends a plain text edit with line numbers, an error mark, bracket marks, completion and the
 * dropping of script files. A key goes first to the open completion list, then to automatic
 * indentation, then to QTextEdit, and the word it leaves before the cursor decides whether the
 * list opens, follows or closes. The gutter is a child widget in the left viewport margin, which
 * calls back into the editor to paint. Zooming and dropped scripts are passed on as signals, while
 * applySettings brings colours, font and tab width in from outside.
 */
#include "ScriptEditor.h"

#include "AutoIndent.h"
#include "BracketMatcher.h"
#include "CompletionList.h"
#include "VornicHighlighter.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QCompleter>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>

namespace Tesserin::Gui {

namespace {

// Words of the language offered by completion, with their kinds: statements, transformations
// with their long names, set commands and primitives. Short forms are left out: they are
// shorter than the three letters that open the list. "cylinder" is a name the language
// reserves but draws nothing, so it is not offered.
struct LanguageWord {
    const char* word;
    const char* kind;
};
// The order here is free, since completions sorts the entries. A word listed here keeps its kind
// even if the script defines a rule of exactly that name.
const LanguageWord languageWords[] = {
    // statements and rule modifiers
    {"rule", "keyword"},
    {"set", "keyword"},
    {"maxdepth", "keyword"},
    {"weight", "keyword"},
    // transformations
    {"matrix", "keyword"},
    {"hue", "keyword"},
    {"sat", "keyword"},
    {"brightness", "keyword"},
    {"alpha", "keyword"},
    {"color", "keyword"},
    // set commands
    {"maxobjects", "set command"},
    {"seed", "set command"},
    {"background", "set command"},
    {"scale", "set command"},
    {"translation", "set command"},
    {"pivot", "set command"},
    {"rotation", "set command"},
    {"template", "set command"},
    // primitives
    {"box", "primitive"},
    {"sphere", "primitive"},
    {"dot", "primitive"},
    {"grid", "primitive"},
    {"line", "primitive"},
    {"mesh", "primitive"}};

const int lettersBeforeCompletion = 3;

// The editor's own colours in the light and the dark theme.
struct EditorColours {
    QColor base;
    QColor text;
    QColor currentLine;
    QColor gutter;
    QColor lineNumber;
    QColor errorMark;
};
// The colours follow the order of the fields in EditorColours, so a new field has to go into both
// themes at the same place.
const EditorColours lightTheme{{255, 255, 255}, {0, 0, 0},       {232, 240, 252},
                               {240, 240, 240}, {140, 140, 140}, {220, 40, 40}};
const EditorColours darkTheme{{30, 30, 30}, {212, 212, 212}, {42, 45, 52},
                              {37, 37, 38}, {133, 133, 133}, {240, 80, 80}};

const EditorColours& coloursFor(bool dark) {
    return dark ? darkTheme : lightTheme;
}

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Numbers start at 1 and are not reused while the program runs. The counter has no lock, which
// suffices because widgets are created in the GUI thread.
quint64 nextEditorId() {
    static quint64 last = 0;
    return ++last;
}

} // namespace

// Owns no data of its own: width and painting come from the editor, which is also its parent and
// therefore outlives its use.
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

ScriptEditor::ScriptEditor(QWidget* parent)
    : QTextEdit(parent), editorId(nextEditorId()), gutter(new LineNumberGutter(this)),
      wordCompleter(new QCompleter(this)), words(new QStandardItemModel(this)) {
    setAcceptRichText(false);
    // The model is set before useCompletionList, because setting a model later would replace the
    // popup's delegate.
    wordCompleter->setModel(words);
    useCompletionList(wordCompleter);
    wordCompleter->setWidget(this);
    wordCompleter->setCompletionMode(QCompleter::PopupCompletion);
    wordCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    wordCompleter->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    connect(wordCompleter, qOverload<const QString&>(&QCompleter::activated), this,
            &ScriptEditor::insertCompletion);

    // The number of lines can change the width of the gutter; scrolling and editing just need it
    // painted again, as it does not scroll with the text.
    connect(document(), &QTextDocument::blockCountChanged, this, &ScriptEditor::updateGutterWidth);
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
        // Runs on every move, also within a line, because the bracket beside the cursor may be
        // another one.
        markBrackets();
    });
    updateGutterWidth();
}

int ScriptEditor::gutterWidth() const {
    int digits = 1;
    // One digit more for each division that still leaves ten or more: 1234 goes through 1234, 123
    // and 12, which gives 4 digits.
    for (int lines = std::max(1, document()->blockCount()); lines >= 10; lines /= 10)
        ++digits;
    // Room for at least three digits, so that the text does not jump on the tenth line.
    digits = std::max(digits, 3);
    // Beside the numbers, room for the error mark.
    return fontMetrics().horizontalAdvance(QLatin1Char('9')) * (digits + 1) + 10;
}

void ScriptEditor::updateGutterWidth() {
    // The margin keeps the text clear of the gutter, which is then laid over that strip. Both must
    // use the same width, or numbers and text would overlap or leave a gap.
    setViewportMargins(gutterWidth(), 0, 0, 0);
    const QRect area = contentsRect();
    gutter->setGeometry(QRect(area.left(), area.top(), gutterWidth(), area.height()));
    gutter->update();
}

void ScriptEditor::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    updateGutterWidth();
}

// The layout measures from the top of the document; taking off the scroll positions gives viewport
// coordinates. The gutter can use the vertical ones as they are, since it starts at the same
// height as the viewport.
QRectF ScriptEditor::blockRect(const QTextBlock& block) const {
    QRectF rect = document()->documentLayout()->blockBoundingRect(block);
    rect.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    return rect;
}

void ScriptEditor::paintEvent(QPaintEvent* event) {
    // Shaded under the text, so that colours the highlighter gives a line (an error mark)
    // stay visible on the cursor's line.
    {
        // The inner scope ends this painter before QTextEdit opens its own on the viewport; two
        // painters may not be active on one widget.
        QPainter painter(viewport());
        const QRectF line = blockRect(textCursor().block());
        painter.fillRect(QRectF(0, line.top(), viewport()->width(), line.height()),
                         coloursFor(darkColours).currentLine);
    }
    QTextEdit::paintEvent(event);
}

void ScriptEditor::paintGutter(QPaintEvent* event) {
    QPainter painter(gutter);
    const EditorColours& colours = coloursFor(darkColours);
    painter.fillRect(event->rect(), colours.gutter);
    // Block numbers start at 0 and are compared as such; the number drawn is one higher.
    const int current = textCursor().blockNumber();
    const int marked = errorMarkLine();
    const int markSize = std::max(4, fontMetrics().height() / 2);
    const int height = fontMetrics().height();
    QFont bold = font();
    bold.setBold(true);

    // From the first line in view down to the bottom of the gutter.
    QTextBlock block = cursorForPosition(QPoint(0, 0)).block();
    while (block.isValid()) {
        const QRectF rect = blockRect(block);
        if (rect.top() > event->rect().bottom())
            break;
        if (block.isVisible() && rect.bottom() >= event->rect().top()) {
            painter.setFont(block.blockNumber() == current ? bold : font());
            painter.setPen(block.blockNumber() == current ? colours.text : colours.lineNumber);
            // The height is that of one text line, not of the block, so a wrapped line has its
            // number beside its first row.
            painter.drawText(QRectF(0, rect.top(), gutter->width() - 5, height),
                             Qt::AlignRight | Qt::AlignVCenter,
                             QString::number(block.blockNumber() + 1));
            if (block.blockNumber() == marked) {
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(colours.errorMark);
                // Centred on the first row: with a height of 16 the mark is 8 wide and starts 4
                // below the top of the line.
                painter.drawEllipse(
                    QRectF(3, rect.top() + (height - markSize) / 2.0, markSize, markSize));
                painter.restore();
            }
        }
        block = block.next();
    }
}

QList<ScriptEditor::Completion> ScriptEditor::completions() const {
    QList<Completion> result;
    for (const LanguageWord& word : languageWords)
        result.append({QString::fromLatin1(word.word), QString::fromLatin1(word.kind)});
    // Takes the name after "rule" in any case of letters. It works on the bare text, so a name in
    // a comment is offered as well.
    static const QRegularExpression definition(QStringLiteral("\\brule\\s+([A-Za-z_][\\w]*)"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QString text = toPlainText();
    for (auto match = definition.globalMatch(text); match.hasNext();) {
        const QString name = match.next().captured(1);
        // Compares with case, unlike the sorting below: rules "Arm" and "arm" both get an entry,
        // while a second definition of "arm" adds none.
        const bool known = std::any_of(result.begin(), result.end(),
                                       [&](const Completion& c) { return c.word == name; });
        if (!known)
            result.append({name, QStringLiteral("rule")});
    }
    std::sort(result.begin(), result.end(), [](const Completion& a, const Completion& b) {
        return a.word.compare(b.word, Qt::CaseInsensitive) < 0;
    });
    return result;
}

QString ScriptEditor::wordBeforeCursor() const {
    const QTextCursor cursor = textCursor();
    const QString line = cursor.block().text();
    int start = cursor.positionInBlock();
    // Looks only to the left, so with the cursor in the middle of a word the result is its first
    // part; after a space or at the start of a line it is empty.
    while (start > 0 && isWordCharacter(line.at(start - 1)))
        --start;
    return line.mid(start, cursor.positionInBlock() - start);
}

void ScriptEditor::showCompletions() {
    completeWord(wordBeforeCursor());
}

void ScriptEditor::completeWord(const QString& prefix) {
    // The list is built anew at each call, so rules just typed or deleted are taken into account.
    // The prefix is set after that, for the completer to match it against the new entries.
    words->clear();
    for (const Completion& entry : completions()) {
        auto* item = new QStandardItem(entry.word);
        item->setData(entry.kind, completionKindRole);
        words->appendRow(item);
    }
    wordCompleter->setCompletionPrefix(prefix);
    // A word that is already complete needs no list: "sphere" with "sphere" as its single match
    // closes it, but a rule "sphereRow" beside it keeps the list open.
    const bool nothingToAdd =
        wordCompleter->completionCount() == 1 &&
        wordCompleter->currentCompletion().compare(prefix, Qt::CaseInsensitive) == 0;
    if (wordCompleter->completionCount() == 0 || nothingToAdd) {
        wordCompleter->popup()->hide();
        return;
    }
    // Selects the first entry, so that Enter takes it without an arrow key.
    wordCompleter->popup()->setCurrentIndex(wordCompleter->completionModel()->index(0, 0));
    QRect rect = cursorRect();
    // cursorRect counts from the viewport, the completer from the whole widget, which is wider by
    // the gutter's margin on the left.
    rect.translate(viewportMargins().left(), 0);
    // As wide as the longest word with its kind, so that nothing is cut off.
    QAbstractItemView* list = wordCompleter->popup();
    rect.setWidth(list->sizeHintForColumn(0) + list->verticalScrollBar()->sizeHint().width() +
                  2 * list->frameWidth());
    wordCompleter->complete(rect);
}

void ScriptEditor::insertCompletion(const QString& word) {
    QTextCursor cursor = textCursor();
    // Selects the typed part for the insertion to replace, instead of adding the missing letters.
    // Matching ignores case, so "SPH" becomes "sphere" and not "SPHere".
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
            // An ignored key goes back to the completer, which filters the popup's events and then
            // accepts the entry or closes the list. Handled here, Enter would break the line
            // instead.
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
    // Has to come before QTextEdit, which would otherwise insert the line break or brace itself.
    // True means the text is already changed, and the word before the cursor with it, so the list
    // closes.
    if (indentOnKey(this, event, indentStep)) {
        popup->hide();
        return;
    }

    // The text edit inserts the character first; only then does wordBeforeCursor include the
    // letter just typed.
    QTextEdit::keyPressEvent(event);

    const QString typed = event->text();
    const QString prefix = wordBeforeCursor();
    // Keys without text, such as arrows, and control characters such as that of Backspace are no
    // typed word characters.
    const bool wordTyped = !typed.isEmpty() && isWordCharacter(typed.back());
    if (wordTyped && prefix.size() >= lettersBeforeCompletion) {
        completeWord(prefix);
    } else if (popup->isVisible()) {
        // Open after Ctrl+Space: follow the word while it is typed, close when it ends.
        const bool wordEdited = wordTyped || event->key() == Qt::Key_Backspace;
        // Backspace may shorten the word below three letters and the list still follows it; once
        // nothing is left of the word, the list closes.
        if (wordEdited && !prefix.isEmpty())
            completeWord(prefix);
        else
            popup->hide();
    }
}

void ScriptEditor::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QTextEdit::wheelEvent(event);
        return;
    }
    // One step per notch of the wheel (120 units); a touchpad's small turns add up.
    wheelRest += event->angleDelta().y();
    // The division drops the fraction and the remainder is kept: 150 units give one step and leave
    // 30, -50 give none and stay for the next event.
    const int steps = wheelRest / 120;
    wheelRest -= steps * 120;
    if (steps != 0)
        emit zoomRequested(steps);
    event->accept();
}

void ScriptEditor::applySettings(const EditorSettings& settings) {
    darkColours = settings.dark();
    indentStep = settings.tabWidth;
    const EditorColours& colours = coloursFor(darkColours);
    QPalette colouring = palette();
    colouring.setColor(QPalette::Base, colours.base);
    colouring.setColor(QPalette::Text, colours.text);
    setPalette(colouring);
    // The font comes before the tab distance, which is measured from the width of a space in the
    // new font. The gutter's width depends on it too and is renewed further down.
    setFont(settings.zoomedFont());
    document()->setDefaultFont(settings.zoomedFont());
    setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * settings.tabWidth);
    // The highlighter is looked up among the children; an editor without one just skips this.
    if (auto* highlighter = findChild<VornicHighlighter*>())
        highlighter->setDarkColours(darkColours);
    updateGutterWidth();
    // The marks carry colours of the theme, so they are made again.
    markBrackets();
    viewport()->update();
}

void ScriptEditor::markBrackets() {
    setExtraSelections(bracketMarks(this, darkColours));
}

void ScriptEditor::setErrorMark(int position) {
    // A cursor rather than a number: it moves along when text is inserted or removed before it, so
    // the mark stays with its line.
    errorMark = QTextCursor(document());
    // The character count includes the final block separator, so the last valid position is one
    // less; in an empty document that is 0.
    errorMark.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
    gutter->update();
}

void ScriptEditor::clearErrorMark() {
    errorMark = QTextCursor();
    gutter->update();
}

int ScriptEditor::errorMarkLine() const {
    // No block has the number -1, so paintGutter needs no separate test for a missing mark.
    return errorMark.isNull() ? -1 : errorMark.blockNumber();
}

QStringList ScriptEditor::droppedScripts(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    // Keeps local files with the suffix "vn" in any case of letters. Other URLs in the same drop
    // are passed over without a message.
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

// Uses the same test as entering and dropping, so that the three agree on what is taken; other
// data, such as dragged text, is left to QTextEdit.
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
    // Scripts are announced by the signal and not inserted, so this editor's text stays as it was.
    event->acceptProposedAction();
    emit scriptsDropped(scripts);
}

} // namespace Tesserin::Gui
